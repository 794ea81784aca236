// shellapi.h needs windows.h before it.
// clang-format off
#include <windows.h>
#include <shellapi.h>
// clang-format on

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cstdlib>

#include "cli/Platform.h"

namespace cli::platform {

namespace {

volatile std::sig_atomic_t* interrupt_flag = nullptr;

BOOL WINAPI OnConsoleEvent(DWORD event) {
    if (interrupt_flag == nullptr) return FALSE;
    *interrupt_flag = 1;
    // Closing the console ends the process once this returns: give the monitor the time to finish its log.
    if (event == CTRL_CLOSE_EVENT) Sleep(2000);
    return TRUE;
}

// The demo program gets the same Ctrl-C from the console and ends itself; this one only waits for it.
BOOL WINAPI WaitThroughInterrupts(DWORD event) { return event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT; }

std::wstring Wide(const std::string& text) {
    if (text.empty()) return {};
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
    return wide;
}

// One argument as the C runtime's command-line parser reads it back: quotes around it when it has blanks or
// quotes, and backslashes doubled only where they stand before a quote.
std::wstring Quoted(const std::wstring& arg) {
    if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) return arg;
    std::wstring quoted = L"\"";
    size_t backslashes = 0;
    for (wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(backslashes * 2, L'\\');
    return quoted + L"\"";
}

std::string Utf8(const wchar_t* wide) {
    const int length = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    if (length <= 1) return {};
    std::string text(static_cast<size_t>(length - 1), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide, -1, text.data(), length, nullptr, nullptr);
    return text;
}

}  // namespace

std::vector<std::string> Arguments(int, char**) {
    SetConsoleOutputCP(CP_UTF8);
    // Lines end in "\n" as on Linux: logs and scripts' input stay the same bytes on both systems.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> args;
    for (int i = 0; i < count; ++i) args.push_back(Utf8(wide[i]));
    LocalFree(wide);
    if (args.empty()) args.push_back("tavrin-cli");
    return args;
}

std::filesystem::path OwnFolder() {
    std::wstring path(32768, L'\0');
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0 || length >= path.size()) return ".";
    path.resize(length);
    return std::filesystem::path(path).parent_path();
}

bool RunInstead(const std::filesystem::path& path, const std::vector<std::string>& args, int& status) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return false;
    std::wstring command_line;
    for (size_t i = 0; i < args.size(); ++i) command_line += (i == 0 ? L"" : L" ") + Quoted(Wide(args[i]));
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    for (HANDLE handle : {startup.hStdInput, startup.hStdOutput, startup.hStdError}) {
        if (handle != nullptr && handle != INVALID_HANDLE_VALUE) {
            SetHandleInformation(handle, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
        }
    }
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(path.wstring().c_str(), command_line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                        &startup, &process)) {
        return false;
    }
    SetConsoleCtrlHandler(WaitThroughInterrupts, TRUE);
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    status = static_cast<int>(code);
    return true;
}

std::string ProgramFile(const std::string& name) { return name + ".exe"; }

std::filesystem::path StateFolder() {
    const wchar_t* local = _wgetenv(L"LOCALAPPDATA");
    if (local == nullptr || *local == L'\0') return {};
    const std::filesystem::path folder(local);
    return folder.is_absolute() ? folder : std::filesystem::path();
}

const char* HidLibraryAdvice() { return "Windows' HID support (hid.dll) did not load"; }

void SetOnInterrupt(volatile std::sig_atomic_t* flag) {
    interrupt_flag = flag;
    SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

bool OutputIsTerminal() { return _isatty(_fileno(stdout)) != 0; }

}  // namespace cli::platform
