// The command table: the commands that run until Ctrl-C, and the bash completion and the manual page, which name
// the same commands and options.
#include "cli/CommandTable.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "cli/Help.h"

namespace {

using Words = std::set<std::string>;

std::string Read(const std::string& path) {
    std::ifstream in(std::string(TAVRIN_SOURCE_DIR) + "/" + path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

Words Split(const std::string& text, const std::string& separators = " |") {
    Words words;
    std::string word;
    for (char c : text + ' ') {
        if (separators.find(c) == std::string::npos) {
            word += c;
        } else if (!word.empty()) {
            words.insert(word);
            word.clear();
        }
    }
    return words;
}

Words CommandNames() {
    Words names;
    for (const cli::CommandEntry& c : cli::CommandTable()) names.insert(c.name);
    return names;
}

Words OptionsOf(const cli::CommandEntry& c) {
    Words options(c.values.begin(), c.values.end());
    options.insert(c.flags.begin(), c.flags.end());
    if (c.json) options.insert("--json");
    return options;
}

// Ctrl-C ends these cleanly, with their summary and status; any other command it stops where it is. Their help says
// so, and only theirs.
TEST(CommandTable, TheCommandsThatRunUntilCtrlCAreMarkedAndSaySo) {
    Words marked;
    for (const cli::CommandEntry& c : cli::CommandTable()) {
        if (c.until_interrupted) marked.insert(c.name);
        EXPECT_EQ(c.until_interrupted, std::string(c.help).find("Ctrl-C") != std::string::npos) << c.name;
    }
    EXPECT_EQ(marked, (Words{"bridge", "monitor", "play", "serve", "stats"}));
}

TEST(CommandTable, BashCompletionOffersEveryCommandWithItsOptions) {
    const std::string script = Read("packaging/tavrin-cli.bash-completion");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(script, m, std::regex("local commands=\"([^\"]*)\"")));
    EXPECT_EQ(Split(m[1]), CommandNames());

    // The options of a command: the case block that runs when the word being completed starts with '-'.
    const size_t block = script.find("if [[ $cur == -* ]]");
    ASSERT_NE(block, std::string::npos);
    const std::string cases = script.substr(block, script.find("esac", block) - block);
    std::map<std::string, Words> offered;
    const std::regex entry(R"re(\n\s*([a-z| -]+)\) options\+=" ([^"]*)")re");
    for (auto it = std::sregex_iterator(cases.begin(), cases.end(), entry); it != std::sregex_iterator(); ++it) {
        for (const std::string& command : Split((*it)[1])) offered[command] = Split((*it)[2]);
    }
    for (const cli::CommandEntry& c : cli::CommandTable()) EXPECT_EQ(offered[c.name], OptionsOf(c)) << c.name;

    // Options that take a value: the completion steps over their value when it looks for the command.
    ASSERT_TRUE(std::regex_search(script, m, std::regex(R"(\n\s*(--timeout[a-z| -]*)\) \(\(i\+\+\)\))")));
    Words valued{"--timeout"};
    for (const cli::CommandEntry& c : cli::CommandTable()) valued.insert(c.values.begin(), c.values.end());
    EXPECT_EQ(Split(m[1]), valued);
}

TEST(CommandTable, ManualPageDescribesEveryCommandAndOption) {
    const std::string page = Read("packaging/man/tavrin-cli.1.in");
    const size_t commands = page.find(".SH COMMANDS");
    const size_t options = page.find(".SH OPTIONS");
    ASSERT_NE(commands, std::string::npos);
    ASSERT_NE(options, std::string::npos);
    // Each command's entry: a tagged paragraph whose tag starts with the command's name.
    Words described;
    const std::string section = page.substr(commands, options - commands);
    const std::regex tag(R"(\.TP\n\.B[IR]? "?([a-z-]+))");
    for (auto it = std::sregex_iterator(section.begin(), section.end(), tag); it != std::sregex_iterator(); ++it) {
        described.insert((*it)[1]);
    }
    EXPECT_EQ(described, CommandNames());
    for (const cli::CommandEntry& c : cli::CommandTable()) {
        for (const std::string& option : OptionsOf(c)) {
            std::string written;  // as troff wants it: every hyphen escaped
            for (char ch : option) written += ch == '-' ? std::string("\\-") : std::string(1, ch);
            EXPECT_NE(page.find(written), std::string::npos) << c.name << " " << option;
        }
    }
}

}  // namespace

namespace {

// The program's help names the commands that take --json: those whose entry says so, and no other.
TEST(CommandTable, TheHelpNamesEveryCommandThatTakesJson) {
    const std::string help = cli::HelpText("");
    const std::smatch m = [&] {
        std::smatch found;
        std::regex_search(help, found, std::regex(R"(--json +JSON objects instead of text \(([a-z, -]+)\))"));
        return found;
    }();
    ASSERT_FALSE(m.empty()) << help;
    Words takes_json;
    for (const cli::CommandEntry& c : cli::CommandTable()) {
        if (c.json) takes_json.insert(c.name);
    }
    EXPECT_EQ(Split(m[1], ", "), takes_json);
    EXPECT_EQ(takes_json, (Words{"scan", "get", "monitor", "decode", "stats"}));
}

}  // namespace
