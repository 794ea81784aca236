// The Keyboard page: the keystroke editor, SET, Fetch and Store of the 24 keys, and the key assignment file,
// against a virtual keyboard module.
#include <unistd.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/filedlg.h>
#include <wx/msgdlg.h>
#include <wx/spinbutt.h>
#include <wx/stattext.h>
#include <wx/stopwatch.h>
#include <wx/textctrl.h>

#include <filesystem>
#include <fstream>

#include "FrameFixture.h"
#include "keyfile/KeyFile.h"
#include "modules/KeyboardFrames.h"
#include "modules/ModuleState.h"
#include "modules/Requests.h"

namespace {

// Adds a scratch folder for key files, scripted answers to the file dialogs, and helpers that
// drive and read the keystroke editor.
class KeyboardPage : public BusFixture {
protected:
    void SetUp() override {
        BusFixture::SetUp();
        // The process number keeps test processes that run side by side from deleting each other's
        // files.
        folder = std::filesystem::temp_directory_path() / ("tavrin-keys-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
    }
    void TearDown() override {
        BusFixture::TearDown();
        std::filesystem::remove_all(folder);
    }
    // Setting the value alone does not run the page's handler, so the spin event is built by hand
    // with the same position in it.
    void ShowKey(int k) {
        frame->SpinButton1->SetValue(k);
        wxSpinEvent event(wxEVT_SPIN, frame->SpinButton1->GetId());
        event.SetEventObject(frame->SpinButton1);
        event.SetPosition(k);
        frame->SpinButton1->GetEventHandler()->ProcessEvent(event);
    }
    wxString KeyLabel() const { return frame->StaticText5->GetLabel(); }
    uint8_t EditorModifier() const {
        uint8_t modifier = 0;
        // Box n stands for bit n: boxes 0 and 7 ticked give 0x01 + 0x80 = 0x81.
        for (int bit = 0; bit < 8; ++bit) modifier |= frame->ModifierBoxes[bit]->GetValue() ? 1 << bit : 0;
        return modifier;
    }
    /// The file dialogs answer with this path, or are cancelled when it is empty.
    void AnswerFileDialogs(const std::string& path) {
        // The path is copied into the handler, as the argument is gone by the time a button is
        // clicked. The handler also holds the fixture's address; the base TearDown removes it.
        ui::SetFileDialogHandler([this, path](wxFileDialog& dialog) -> std::optional<wxString> {
            dialogs_shown.push_back(&dialog);
            if (path.empty()) return std::nullopt;
            return wxString(path);
        });
    }
    std::string Write(const std::string& name, const std::string& text) {
        const std::string path = (folder / name).string();
        // Binary mode keeps the bytes as given. The temporary stream closes at the end of the
        // statement, so the file is complete before its path is returned.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    std::filesystem::path folder;
    // Addresses of the window's own dialogs, valid only while the frame lives.
    std::vector<wxFileDialog*> dialogs_shown;
};

TEST_F(KeyboardPage, UsageListIsCompleteOnceThePageIsShownWithItsChoiceKept) {
    EXPECT_EQ(frame->Choice2->GetStringSelection(), "Reserved");
    ShowPage(modules::kKeyboard);
    // The list index is the usage itself, so the entries 0x00 to 0xE7 make 231 + 1 = 232. Filling
    // the list must not lose the selection made before.
    ASSERT_EQ(frame->Choice2->GetCount(), 232u);
    EXPECT_EQ(frame->Choice2->GetSelection(), 0);
    EXPECT_EQ(frame->Choice2->GetString(0x04), "Keyboard a and A");
    EXPECT_EQ(frame->Choice2->GetString(0xE7), "Keyboard Right GUI");
}

// Key 9 has bits 0 and 7 set and key 10 has none, so the second step shows that the boxes are
// cleared as well as ticked. The label is padded to two characters, hence " 9".
TEST_F(KeyboardPage, SpinShowsTheChosenKeyAndItsAssignment) {
    Keycodes[9] = 0x1E, Modifiers[9] = 0x81;
    Keycodes[10] = 0xE7, Modifiers[10] = 0x00;
    ShowKey(9);
    EXPECT_EQ(KeyLabel(), " 9");
    EXPECT_EQ(frame->Choice2->GetSelection(), 0x1E);
    EXPECT_EQ(frame->Choice2->GetStringSelection(), "Keyboard 1 and !");
    EXPECT_EQ(EditorModifier(), 0x81);
    ShowKey(10);
    EXPECT_EQ(KeyLabel(), "10");
    EXPECT_EQ(frame->Choice2->GetStringSelection(), "Keyboard Right GUI");
    EXPECT_EQ(EditorModifier(), 0);
    EXPECT_EQ(frame->Choice2->GetCount(), 232u);
    EXPECT_EQ(frame->Choice2->GetString(0x34), wxString::FromUTF8("Keyboard \xE2\x80\x98 and \xE2\x80\x9C"));
    EXPECT_FALSE(frame->Button52->IsEnabled()) << "Test stays disabled";
}

TEST_F(KeyboardPage, TestSendsOnTheModulesOwnIdentifierAndLeavesTheSentFrameBox) {
    Found(4, 4, 0x721);
    // ChangeValue() sends no text event, so the marker text is put in place without running a
    // handler and must still be there after the send.
    frame->TextCtrl32->ChangeValue("left by the Main page");
    wxCommandEvent click(wxEVT_BUTTON, frame->Button52->GetId());
    frame->OnKeyTestButtonClick(click);  // the button stays disabled; its handler still sends as described
    // The frame leaves on 0x721, the identifier given to Found(), whereas SET, Fetch and Store
    // send on 0x7D0. Byte 0 is the node number.
    EXPECT_EQ(SentFrames(), std::vector<std::string>{"721: 04 13 0D 00 00 55 00 00"});
    EXPECT_EQ(frame->TextCtrl32->GetValue(), "left by the Main page");
    EXPECT_EQ(Status(), "Sending message ok");
}

TEST_F(KeyboardPage, SetSendsOneKeysAssignmentAndKeepsIt) {
    sim::VirtualModule& module = Found(4, 4, 0x720);
    ShowKey(3);
    Choose(frame->Choice2, 0x04);
    frame->ModifierBoxes[1]->SetValue(true);  // left shift
    frame->ModifierBoxes[7]->SetValue(true);  // right gui
    Click(frame->Button6);
    // Bytes 4 to 6 carry modifier, usage and key: boxes 1 and 7 give 0x02 + 0x80 = 0x82, then
    // usage 0x04 and key 3.
    EXPECT_EQ(SentFrames(), std::vector<std::string>{"7D0: 04 1B 0D 05 82 04 03 00"});
    EXPECT_EQ(Status(), "Module Configuration Service");
    EXPECT_EQ(Keycodes[3], 0x04);
    EXPECT_EQ(Modifiers[3], 0x82);
    EXPECT_EQ(module.key(3).usage, 0x04);
    EXPECT_EQ(module.key(3).modifier, 0x82);
    Tick();
    EXPECT_EQ(wait_for_response, 1);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(KeyboardPage, FetchCollectsEveryKeyAndShowsTheOneInTheEditor) {
    sim::VirtualModule& module = Found(4, 2, 0x720);
    for (int k = 1; k <= 24; ++k) {
        // Each key gets its own modifier k and usage 0x04 + k, so an answer filed under the wrong
        // key shows up. Key 5, the one in the editor, holds modifier 5 and usage 0x09.
        module.set_key(k, {static_cast<uint8_t>(k), static_cast<uint8_t>(0x04 + k)});
    }
    ShowKey(5);
    Click(frame->Button7);
    const auto sent = SentFrames();
    ASSERT_EQ(sent.size(), 24u);
    for (int k = 1; k <= 24; ++k) EXPECT_EQ(sent[k - 1], FrameText({0x7D0, {2, 0, 0x0C, 5, 0, 0, uint8_t(k), 0}}));
    // The click sends all 24 requests but files no answer; the collection stays open until a tick
    // reads the answers.
    EXPECT_EQ(ParseKeycode, 1);
    Tick();
    EXPECT_EQ(ParseKeycode, 0) << "key 24 ends the collection";
    for (int k = 1; k <= 24; ++k) {
        EXPECT_EQ(Keycodes[k], 0x04 + k) << k;
        EXPECT_EQ(Modifiers[k], k) << k;
    }
    EXPECT_EQ(frame->Choice2->GetSelection(), 0x09);
    EXPECT_EQ(EditorModifier(), 5);
}

TEST_F(KeyboardPage, FetchThatCannotSendStopsAtOnceAndLeavesTheSentBox) {
    Found(4, 2, 0x720);
    // Kept before the adapter is unplugged, since the failed send must leave exactly this text.
    const wxString box = frame->TextCtrl32->GetValue();
    adapter().Unplug();
    Click(frame->Button7);
    EXPECT_EQ(Status(), "Failed sending message");
    EXPECT_EQ(frame->TextCtrl32->GetValue(), box);
    EXPECT_EQ(ParseKeycode, 0);
    EXPECT_TRUE(SentFrames().empty());
}

TEST_F(KeyboardPage, AnswerForAKeyOutsideTheTableChangesNothing) {
    Found(4, 2, 0x720);
    for (int k = 1; k <= 24; ++k) Keycodes[k] = 0x10;
    // The values sit on both sides of the limits: 0 and 25 next to the valid keys 1 to 24, and 31
    // and 32 at the end of the 32 entries checked below, with larger ones after them.
    for (uint8_t key : {0, 25, 31, 32, 200, 255}) {
        // Set again in each round because a key above 23 ends the collection, so the next answer
        // would otherwise meet a closed one.
        ParseKeycode = 1;  // a fetch still collecting
        // Byte 6 is the key number. The 0xFF data differs from the 0x10 in the table, so a stray
        // write would be seen.
        adapter().Receive({0x7D1, {2, 0x1B, 0x0C, 5, 0xFF, 0xFF, key, 0}});
        Tick();
        EXPECT_EQ(Status(), wxString::Format("Answer for key %d ignored: the keys are numbered 1 to 24", key));
    }
    // Entries 0 and 25 to 31 must still be zero, as the reset in SetUp left them.
    for (int k = 0; k < 32; ++k) EXPECT_EQ(Keycodes[k], k >= 1 && k <= 24 ? 0x10 : 0) << k;
    EXPECT_EQ(ParseKeycode, 0) << "a key above 23 ends the collection";
}

TEST_F(KeyboardPage, StoreSendsAllTwentyFourKeysPacedAndLosesNoFrame) {
    sim::VirtualModule& module = Found(4, 6, 0x720);
    for (int k = 1; k <= 24; ++k) Keycodes[k] = static_cast<uint8_t>(0x20 + k), Modifiers[k] = static_cast<uint8_t>(k);
    // Drops the lines left by finding the module, so that the count of 84 below starts from
    // nothing.
    frame->ClearMonitor();
    // These frames are already waiting when Store starts, and no tick reads them until it has
    // finished. Byte 0 numbers them, which makes a lost or reordered frame visible.
    for (int n = 0; n < 60; ++n) adapter().Receive({0x100, {static_cast<uint8_t>(n), 0, 0, 0, 0, 0, 0, 0}});
    wxStopWatch watch;
    Click(frame->Button8);
    // Store pauses for real, at least 10 ms a frame, so 24 frames take 240 ms or more; the stepped
    // clock of PassTime() plays no part. Only a lower bound is checked, so a slow machine cannot
    // fail it.
    EXPECT_GE(watch.Time(), 24 * 10);
    const auto sent = SentFrames();
    ASSERT_EQ(sent.size(), 24u);
    for (int k = 1; k <= 24; ++k) {
        EXPECT_EQ(sent[k - 1], FrameText({0x7D0, {6, 0x1B, 0x0D, 5, uint8_t(k), uint8_t(0x20 + k), uint8_t(k), 0}}));
        EXPECT_EQ(module.key(k).usage, 0x20 + k);
    }
    EXPECT_EQ(Status(), "Module Configuration Service");
    Tick(2);
    EXPECT_EQ(adapter().DroppedReports(), 0u) << "60 waiting frames and 24 answers";
    const auto lines = MonitorLines();
    ASSERT_EQ(lines.size(), 84u);
    for (int n = 0; n < 60; ++n) EXPECT_EQ(lines[n].substr(0, 7), wxString::Format("100  %02X", n)) << n;
    for (int k = 1; k <= 24; ++k) EXPECT_EQ(lines[59 + k].substr(0, 3), "7D1") << k;
    EXPECT_TRUE(boxes.empty());
}

// No module has been found here, so the node box is still without a number.
TEST_F(KeyboardPage, FetchAndStoreWithoutANodeNumberSendNothing) {
    Click(frame->Button7);
    Click(frame->Button8);
    EXPECT_TRUE(SentFrames().empty());
    EXPECT_EQ(Status(), "The Node-ID box holds no number: nothing sent");
}

TEST_F(KeyboardPage, SaveWritesTheTableAndLoadReadsItBack) {
    for (int k = 1; k <= 24; ++k) Keycodes[k] = static_cast<uint8_t>(k + 3), Modifiers[k] = static_cast<uint8_t>(k % 4);
    const std::string path = (folder / "cockpit.json").string();
    AnswerFileDialogs(path);
    Click(frame->Button5);
    std::ifstream in(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The file must match the composed text byte for byte; it is read in binary mode so that line
    // ends are not translated.
    EXPECT_EQ(text, keyfile::Compose(Keycodes, Modifiers));
    EXPECT_EQ(text.substr(0, 2), "{\n");

    // Emptying the table first proves that the values checked below come from the file. Key 2 is
    // put in the editor beforehand, so loading also has to refresh what is shown: usage 2 + 3 = 5,
    // modifier 2 % 4 = 2.
    modules::keyboard::Reset();
    ShowKey(2);
    frame->ClearMonitor();
    Click(frame->Button4);
    EXPECT_EQ(Status(), "Tavrin key assignments");
    for (int k = 1; k <= 24; ++k) EXPECT_EQ(Keycodes[k], k + 3) << k;
    EXPECT_EQ(frame->Choice2->GetSelection(), 5);
    EXPECT_EQ(EditorModifier(), 2);
    const auto lines = MonitorLines();
    ASSERT_EQ(lines.size(), 24u);
    EXPECT_EQ(lines[0], "key: 1 - keycode: 4 - modifier: 1");
    EXPECT_EQ(lines[23], "key: 24 - keycode: 27 - modifier: 0");
    EXPECT_TRUE(SentFrames().empty()) << "loading sends nothing";
}

TEST_F(KeyboardPage, ForeignFilesAreRefusedWithTheErrorBox) {
    Keycodes[1] = 7;
    // In turn: a name that differs only in its capital letter, an empty file, bytes that are not
    // UTF-8, and brackets nested 100000 deep, which would exhaust the stack of a parser that
    // recurses at each one. With the missing file below that makes five boxes.
    for (const std::string& text : {std::string(R"({"name": "tavrin key assignments", "keys": []})"), std::string(),
                                    std::string("\xFF\xFE{}"), std::string(100000, '[')}) {
        AnswerFileDialogs(Write("foreign.json", text));
        Click(frame->Button4);
    }
    AnswerFileDialogs((folder / "missing.json").string());
    Click(frame->Button4);
    ASSERT_EQ(boxes.size(), 5u);
    for (const auto& box : boxes) {
        EXPECT_EQ(box.text, "This is not a <Tavrin key assignments> file");
        EXPECT_EQ(box.caption, "ERROR");
        EXPECT_EQ(box.style, wxOK | wxCENTRE | wxICON_ERROR);
    }
    EXPECT_EQ(Keycodes[1], 7);
    EXPECT_FALSE(Monitor().Contains("key:"));
}

TEST_F(KeyboardPage, LoadingEntriesWithoutNumbersAndSurplusElements) {
    std::string keys;
    // 26 entries are two more than there are keys. The fraction of 4.9 is cut off to 4, and the
    // absent modifier is reported as -1 and stored as 255 in its unsigned byte. 24 key lines and
    // one remark make 25 lines.
    for (int i = 0; i < 26; ++i) keys += std::string(i ? "," : "") + R"({"keycode": 4.9})";
    AnswerFileDialogs(Write("keys.json", R"({"name": "Tavrin key assignments", "keys": [)" + keys + "]}"));
    frame->ClearMonitor();
    Click(frame->Button4);
    EXPECT_EQ(Keycodes[1], 4);
    EXPECT_EQ(Modifiers[1], 255);
    const auto lines = MonitorLines();
    ASSERT_EQ(lines.size(), 25u);
    EXPECT_EQ(lines[0], "key: 1 - keycode: 4 - modifier: -1");
    EXPECT_EQ(lines[24], "2 elements after key 24 ignored");
}

TEST_F(KeyboardPage, CancelledDialogsSayAborted) {
    // An empty path makes the handler return no value, which stands for Cancel. The leading blank
    // in both status texts is part of what is expected.
    AnswerFileDialogs("");
    Click(frame->Button5);
    EXPECT_EQ(Status(), " Save File Aborted");
    Click(frame->Button4);
    EXPECT_EQ(Status(), " Open File Aborted");
    ASSERT_EQ(dialogs_shown, (std::vector<wxFileDialog*>{frame->FileDialogSave, frame->FileDialogOpen}));
    // The dialogs filter on "*.json" (wx on Windows spells it out as a described filter).
    const wxFileDialog made_with_json_filter(frame, "", "", "", "*.json");
    for (wxFileDialog* dialog : dialogs_shown) EXPECT_EQ(dialog->GetWildcard(), made_with_json_filter.GetWildcard());
    EXPECT_TRUE(frame->FileDialogSave->HasFlag(wxFD_OVERWRITE_PROMPT));
}

TEST_F(KeyboardPage, SaveThatCannotWriteSaysSo) {
    // A missing parent folder makes the write fail whatever rights the test runs with.
    const std::string path = (folder / "no-such-folder" / "keys.json").string();
    AnswerFileDialogs(path);
    Click(frame->Button5);
    EXPECT_EQ(Status(), "Could not write " + path + ": nothing saved");
}

}  // namespace
