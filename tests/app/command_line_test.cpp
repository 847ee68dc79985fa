// Which arguments the program answers instead of opening its window, and what
// the answers say.
#include "app/command_line.h"
#include "app/exit_codes.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// Checks the command line at its functions' edges: readCommandLine by the request it returns,
// readRunOptions by the options it fills or the reason it writes, and the help, usage, refusal and
// version texts by their wording. Tables of cases feed loops that put the program's name in front
// of the arguments, as main receives them, and compare the result. The two readers judge the same
// words differently: "--HELP" means RunProgram to readCommandLine and is an unknown option to
// readRunOptions. Error strings are compared whole, so rewording a message in the program means
// changing it here too.
struct ArgumentsCase {
    std::vector<const char*> arguments; // after the program's name
    CommandLineRequest expected;
};

// Position decides, not kind: "--version" before "--help" gives ShowVersion, and "-h" before
// "--version" gives ShowHelp. Only whole words in the right case count, so "--help=all", "-help"
// and "--versions" together still run the program.
TEST(CommandLine, TheFirstOfHelpAndVersionDecidesAndEverythingElseIsIgnored) {
    const std::vector<ArgumentsCase> cases = {
        {{}, CommandLineRequest::RunProgram},
        {{"--help"}, CommandLineRequest::ShowHelp},
        {{"-h"}, CommandLineRequest::ShowHelp},
        {{"--version"}, CommandLineRequest::ShowVersion},
        {{"--fullscreen", "extra"}, CommandLineRequest::RunProgram},
        {{"unknown", "--version"}, CommandLineRequest::ShowVersion},
        {{"--version", "--help"}, CommandLineRequest::ShowVersion},
        {{"-h", "--version"}, CommandLineRequest::ShowHelp},
        {{"--help=all", "help", "-help", "--HELP", "-v", "--versions", ""},
         CommandLineRequest::RunProgram},
    };
    for (const ArgumentsCase& c : cases) {
        // The cases list only what follows the program's name, so index 0 is filled here. The case
        // without arguments therefore gives a count of 1, not 0.
        std::vector<const char*> argv = {"vantorel"};
        std::string shown;
        for (const char* argument : c.arguments) {
            argv.push_back(argument);
            // The quotes make an empty argument visible in the failure message, as ''.
            shown += std::string(" '") + argument + "'";
        }
        // The vector holds exactly the counted pointers, without the null pointer that ends main's
        // own argv, so the reader has to stop at the count.
        EXPECT_EQ(readCommandLine(static_cast<int>(argv.size()), argv.data()), c.expected)
            << "vantorel" << shown;
    }
}

// What is the same on every target; the target's own sections are checked in
// help_text_<target>_test.cpp.
TEST(CommandLine, HelpNamesTheVersionArgumentsEnvironmentAndControls) {
    const std::string help = helpText("7.3");
    // A reverse search from position 0 can match only at the very start, which makes this a
    // "starts with" test.
    EXPECT_EQ(help.rfind("Usage: vantorel [--help | --version]\n", 0), 0u) << help;
    // Fragments leave the text between them free to change. Those with a line break inside also
    // fix where the help wraps: "refused with\nexit code 2" fails once that sentence is broken
    // elsewhere.
    for (const char* expected :
         {"Vantorel 7.3:", "--frames 300 or --frames=300", "refused with\nexit code 2",
          "Arguments that do not start with \"-\"\nare ignored", "--record FILE", "--replay FILE",
          "--screenshot FRAME:PATH", "--frames N", "--stats, --stats=text, --stats=json",
          "docs/session-files.md", "\nEnding a run: ESC, the window's close button",
          "VANTOREL_NO_MESSAGE_BOX=1", "press H", "ESC quits", "\nProcessors: "}) {
        EXPECT_NE(help.find(expected), std::string::npos) << expected;
    }
    EXPECT_EQ(help.back(), '\n');
}

// Every exit code the program has is in the help, each on a line of its own
// with what it means.
TEST(CommandLine, HelpListsEveryExitCode) {
    const std::string help = helpText("7.3");
    // The searches below start from this heading, so a similar line earlier in the help cannot
    // satisfy them.
    const std::size_t table = help.find("\nExit codes:\n");
    // Without the heading there is no start position, and every search below would fail as well;
    // stopping here leaves one clear failure.
    ASSERT_NE(table, std::string::npos) << help;
    // clang-format off
    const std::pair<int, const char*> codes[] = {
        {exitSuccess, "the run ended as asked"},
        {exitFailure, "start-up failed (no display, a content file missing or broken, no\n     OpenGL 3.3 device"},
        {exitUsage, "a bad command line"},
        {exitInterrupted, "a replay ended before its last frame"},
        {exitOutputFailed, "a screenshot or the recording could not be written"},
    };
    // clang-format on
    for (const auto& [code, meaning] : codes) {
        // The leading line break ties the code to the start of a line. Two spaces, one digit and
        // two spaces make five columns, which is why the continued line of exitFailure's meaning
        // is indented by five spaces.
        const std::string line = "\n  " + std::to_string(code) + "  " + meaning;
        EXPECT_NE(help.find(line, table), std::string::npos) << line;
    }
    // The check in the other direction: the help must not list a code that the table above lacks.
    // Giving a new constant the value 5 means adding it to the table and moving this check on.
    EXPECT_EQ(help.find("\n  5  ", table), std::string::npos) << "a code without a constant";
}

// The usage text is a shared piece: the help begins with it and a refusal ends with it.
TEST(CommandLine, TheUsageOpensTheHelpAndFollowsARefusal) {
    const std::string usage = usageText();
    EXPECT_EQ(helpText("7.3").rfind(usage + "\nVantorel 7.3:", 0), 0u);
    // refusalText takes the bare reason, in the form readRunOptions writes it, and adds the
    // program's name, the pointer to the help and the usage.
    EXPECT_EQ(refusalText("unknown option \"--frams\""),
              "vantorel: unknown option \"--frams\" (see vantorel --help)\n" + usage);
    EXPECT_NE(usage.find("[--stats[=text|json]]"), std::string::npos) << usage;
}

// Copies the pointers, not the characters, so the argument strings must outlive the result.
// Callers keep the result in a named variable because readRunOptions is given a pointer into it.
std::vector<const char*> argvOf(const std::vector<const char*>& arguments) {
    std::vector<const char*> argv = {"vantorel"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return argv;
}

TEST(CommandLine, RunOptionsAreReadWithTheirValues) {
    // The word "other" between two options is skipped, while "300" is not, being taken as the
    // value of "--frames".
    const auto argv = argvOf({"--replay", "tour.vses", "--screenshot", "12:a.png", "other",
                              "--frames", "300", "--screenshot", "1:dir/b:c.png", "--stats=json"});
    RunOptions options;
    std::string error;
    ASSERT_TRUE(readRunOptions(static_cast<int>(argv.size()), argv.data(), options, error));
    EXPECT_EQ(options.mode, SessionMode::Replay);
    EXPECT_EQ(options.sessionPath, "tour.vses");
    // Stops the test on a wrong count, since the lines below index both elements.
    ASSERT_EQ(options.screenshots.size(), 2u);
    // Requests stay in the order given, not sorted by frame: 12 comes before 1.
    EXPECT_EQ(options.screenshots[0].frame, 12);
    EXPECT_EQ(options.screenshots[0].path, "a.png");
    EXPECT_EQ(options.screenshots[1].frame, 1);
    EXPECT_EQ(options.screenshots[1].path, "dir/b:c.png"); // the first colon splits
    EXPECT_EQ(options.frameLimit, 300);
    EXPECT_EQ(options.stats, StatsFormat::Json);

    // The same options object is read into again, still holding the replay's values. The fields
    // checked below are ones these arguments set, so this says nothing about whether the old
    // screenshots and frame limit are cleared.
    const auto plain = argvOf({"--record=--stats", "--stats"}); // a file named --stats
    ASSERT_TRUE(readRunOptions(static_cast<int>(plain.size()), plain.data(), options, error));
    EXPECT_EQ(options.mode, SessionMode::Record);
    EXPECT_EQ(options.sessionPath, "--stats");
    EXPECT_EQ(options.stats, StatsFormat::Line);
}

// Each option with a value takes it as the next argument or joined by "=";
// both read the same. Words that do not start with "-" are skipped.
TEST(CommandLine, EveryValueIsReadInBothForms) {
    // The expected state of the options after a successful read. Where no argument sets a field,
    // the case states its default: Live, an empty path, 0 frames and StatsFormat::None.
    struct Case {
        std::vector<const char*> arguments;
        SessionMode mode;
        // A joined value begins after the first "=", and later ones belong to it:
        // "--record=x=y.vses" names the file x=y.vses.
        std::string sessionPath;
        // Given twice, the last limit counts: 10 and then 20 leaves 20. Repeating "--record" is
        // refused instead.
        int frameLimit;
        // The value of "--stats" is optional. A next word without a leading "-" is taken as its
        // value, so "--stats json" gives Json, while in "--stats --frames 2" the next word is an
        // option and the format stays Line.
        StatsFormat stats;
        std::string screenshot; // "FRAME:PATH" of the one screenshot, or ""
    };
    // clang-format off
    const std::vector<Case> cases = {
        {{"--record", "a.vses"}, SessionMode::Record, "a.vses", 0, StatsFormat::None, ""},
        {{"--record=a.vses"}, SessionMode::Record, "a.vses", 0, StatsFormat::None, ""},
        {{"--record=x=y.vses"}, SessionMode::Record, "x=y.vses", 0, StatsFormat::None, ""},
        {{"--replay", "b.vses"}, SessionMode::Replay, "b.vses", 0, StatsFormat::None, ""},
        {{"--replay=b.vses"}, SessionMode::Replay, "b.vses", 0, StatsFormat::None, ""},
        {{"--frames", "10"}, SessionMode::Live, "", 10, StatsFormat::None, ""},
        {{"--frames=10"}, SessionMode::Live, "", 10, StatsFormat::None, ""},
        {{"--frames=10", "--frames", "20"}, SessionMode::Live, "", 20, StatsFormat::None, ""},
        {{"--screenshot", "5:s.png"}, SessionMode::Live, "", 0, StatsFormat::None, "5:s.png"},
        {{"--screenshot=5:s.png"}, SessionMode::Live, "", 0, StatsFormat::None, "5:s.png"},
        {{"--screenshot=5:a=b.png"}, SessionMode::Live, "", 0, StatsFormat::None, "5:a=b.png"},
        {{"--stats"}, SessionMode::Live, "", 0, StatsFormat::Line, ""},
        {{"--stats=text"}, SessionMode::Live, "", 0, StatsFormat::Line, ""},
        {{"--stats=json"}, SessionMode::Live, "", 0, StatsFormat::Json, ""},
        {{"--stats=json", "--stats"}, SessionMode::Live, "", 0, StatsFormat::Line, ""},
        {{"--stats", "json"}, SessionMode::Live, "", 0, StatsFormat::Json, ""},
        {{"--stats", "text", "--frames", "2"}, SessionMode::Live, "", 2, StatsFormat::Line, ""},
        {{"--stats", "--frames", "2"}, SessionMode::Live, "", 2, StatsFormat::Line, ""},
        {{"--record=-x.vses"}, SessionMode::Record, "-x.vses", 0, StatsFormat::None, ""},
        {{"--screenshot=2:-s.png"}, SessionMode::Live, "", 0, StatsFormat::None, "2:-s.png"},
        {{"word", "", "10", "--frames", "3", "json"}, SessionMode::Live, "", 3, StatsFormat::None, ""},
    };
    // clang-format on
    for (const Case& c : cases) {
        const auto argv = argvOf(c.arguments);
        std::string shown;
        for (const char* argument : c.arguments) {
            shown += std::string(" '") + argument + "'";
        }
        // Fresh for each case, so that a default expected here cannot be a value left over from
        // the case before.
        RunOptions options;
        std::string error;
        // A refusal ends the whole test, leaving the remaining cases unrun; the message therefore
        // carries both the arguments and the reason.
        ASSERT_TRUE(readRunOptions(static_cast<int>(argv.size()), argv.data(), options, error))
            << shown << ": " << error;
        EXPECT_EQ(options.mode, c.mode) << shown;
        EXPECT_EQ(options.sessionPath, c.sessionPath) << shown;
        EXPECT_EQ(options.frameLimit, c.frameLimit) << shown;
        EXPECT_EQ(options.stats, c.stats) << shown;
        // Writes the requests back as FRAME:PATH with nothing between them. Frame 5 with s.png
        // gives "5:s.png" and no request gives "", so an unexpected or second screenshot also
        // shows up as a difference.
        std::string screenshot;
        for (const ScreenshotRequest& request : options.screenshots) {
            screenshot += std::to_string(request.frame) + ":" + request.path;
        }
        EXPECT_EQ(screenshot, c.screenshot) << shown;
    }
}

// Covers single bad values and options that clash with each other. A number too large for a 32-bit
// int, 99999999999, gets the same message as a word that is no number. Output paths are compared
// after "." and ".." are resolved, so d/../a.png clashes with a.png, and a recording also claims
// its .partial name.
TEST(CommandLine, MalformedRunOptionsAreRefusedWithTheirReason) {
    struct Case {
        std::vector<const char*> arguments;
        // The reason alone, without the program's name or the usage, which refusalText adds.
        std::string error;
    };
    const std::vector<Case> cases = {
        {{"--frames", "0"}, "--frames wants a whole number from 1, not \"0\""},
        {{"--frames", "12x"}, "--frames wants a whole number from 1, not \"12x\""},
        {{"--frames", "-3"}, "--frames needs a value"},
        {{"--frames", "99999999999"}, "--frames wants a whole number from 1, not \"99999999999\""},
        {{"--record"}, "--record needs a value"},
        {{"--stats", "--replay"}, "--replay needs a value"},
        // A value after a space never starts with "-"; such a value is joined by "=".
        {{"--record", "--frames", "10"}, "--record needs a value"},
        {{"--replay", "-"}, "--replay needs a value"},
        {{"--screenshot", "-1:a.png"}, "--screenshot needs a value"},
        {{"--stats", "xml"}, "--stats wants text or json, not \"xml\""},
        {{"--stats", "JSON", "--frames", "2"}, "--stats wants text or json, not \"JSON\""},
        {{"--screenshot", "5"}, "--screenshot wants FRAME:PATH with FRAME from 1, not \"5\""},
        {{"--screenshot", "0:a.png"},
         "--screenshot wants FRAME:PATH with FRAME from 1, not \"0:a.png\""},
        {{"--screenshot", "7:"}, "--screenshot wants FRAME:PATH with FRAME from 1, not \"7:\""},
        {{"--screenshot", ":a.png"},
         "--screenshot wants FRAME:PATH with FRAME from 1, not \":a.png\""},
        {{"--record", "a.vses", "--replay", "b.vses"},
         "only one of --record and --replay can be given, once"},
        {{"--record", "a.vses", "--record", "b.vses"},
         "only one of --record and --replay can be given, once"},
        {{"--record=a.vses", "--replay=b.vses"},
         "only one of --record and --replay can be given, once"},
        // Two outputs that are one file as spelled.
        {{"--record", "x.vses", "--screenshot", "5:x.vses"},
         "--record x.vses and --screenshot 5:x.vses name the same file"},
        {{"--record", "x.vses", "--screenshot", "5:./x.vses.partial"},
         "--record x.vses (written first as x.vses.partial) and --screenshot 5:./x.vses.partial "
         "name the same file"},
        {{"--screenshot", "1:a.png", "--screenshot", "2:d/../a.png"},
         "--screenshot 1:a.png and --screenshot 2:d/../a.png name the same file"},
    };
    for (const Case& c : cases) {
        const auto argv = argvOf(c.arguments);
        RunOptions options;
        std::string error;
        // A refusal is expected, so only the reason is compared; the contents of options after a
        // failed read are not checked. EXPECT lets the remaining cases run after a mismatch.
        EXPECT_FALSE(readRunOptions(static_cast<int>(argv.size()), argv.data(), options, error))
            << c.error;
        EXPECT_EQ(error, c.error);
    }
}

// Arguments that start with "-" but are no option, and options whose value is
// missing, empty or not what the option takes: each is refused, naming the
// argument or the option, at the first bad one.
TEST(CommandLine, UnknownOptionsAndBadValuesAreRefusedNamingTheArgument) {
    // "--stats --frames= --bogus" shows the order: the empty frame count is reported and the
    // unknown option after it is not. An empty joined value is final, so "--record=" does not go
    // on to take the next word, a.vses.
    struct Case {
        std::vector<const char*> arguments;
        // An unknown argument is quoted whole, with any "=" part: "--frams=10", not "--frams". For
        // "--frames=-1" the joined "-1" is reported as a bad number, whereas "-3" after a space
        // counts as a missing value.
        std::string error;
    };
    // clang-format off
    const std::vector<Case> cases = {
        {{"--stat"}, "unknown option \"--stat\""},
        {{"--frams", "10"}, "unknown option \"--frams\""},
        {{"--frams=10"}, "unknown option \"--frams=10\""},
        {{"--fullscreen"}, "unknown option \"--fullscreen\""},
        {{"--helpme"}, "unknown option \"--helpme\""},
        {{"--HELP"}, "unknown option \"--HELP\""},
        {{"-help"}, "unknown option \"-help\""},
        {{"-v"}, "unknown option \"-v\""},
        {{"-"}, "unknown option \"-\""},
        {{"--"}, "unknown option \"--\""},
        {{"--frames", "10", "-x"}, "unknown option \"-x\""},
        {{"--stats", "--frames=", "--bogus"}, "--frames wants a whole number from 1, not \"\""},
        {{"--frames", "abc"}, "--frames wants a whole number from 1, not \"abc\""},
        {{"--frames=abc"}, "--frames wants a whole number from 1, not \"abc\""},
        {{"--frames=-1"}, "--frames wants a whole number from 1, not \"-1\""},
        {{"--frames=0"}, "--frames wants a whole number from 1, not \"0\""},
        {{"--frames=1.5"}, "--frames wants a whole number from 1, not \"1.5\""},
        {{"--frames= 5"}, "--frames wants a whole number from 1, not \" 5\""},
        {{"--frames"}, "--frames needs a value"},
        {{"--screenshot"}, "--screenshot needs a value"},
        {{"--screenshot", "x"}, "--screenshot wants FRAME:PATH with FRAME from 1, not \"x\""},
        {{"--screenshot=x"}, "--screenshot wants FRAME:PATH with FRAME from 1, not \"x\""},
        {{"--screenshot="}, "--screenshot wants FRAME:PATH with FRAME from 1, not \"\""},
        {{"--screenshot=-2:a.png"}, "--screenshot wants FRAME:PATH with FRAME from 1, not \"-2:a.png\""},
        {{"--record=", "a.vses"}, "--record needs a value"},
        {{"--replay="}, "--replay needs a value"},
        {{"--frames", "5", "--replay"}, "--replay needs a value"},
        {{"--stats=xml"}, "--stats wants text or json, not \"xml\""},
        {{"--stats=JSON"}, "--stats wants text or json, not \"JSON\""},
        {{"--stats="}, "--stats wants text or json, not \"\""},
        {{"--help=all"}, "--help takes no value"},
        {{"--version=2"}, "--version takes no value"},
    };
    // clang-format on
    for (const Case& c : cases) {
        const auto argv = argvOf(c.arguments);
        RunOptions options;
        std::string error;
        EXPECT_FALSE(readRunOptions(static_cast<int>(argv.size()), argv.data(), options, error))
            << c.error;
        EXPECT_EQ(error, c.error);
    }
}

// The version passed in appears unchanged after the lower-case program name, and the line break is
// part of the text.
TEST(CommandLine, VersionIsOneLine) {
    EXPECT_EQ(versionText("0.1"), "vantorel 0.1\n");
}

} // namespace
