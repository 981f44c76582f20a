#pragma once
// Running the real kelvane executable (or any command) as a user would, for end-to-end
// tests: arguments, standard input, working directory in; exit status and both output
// streams out.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelvane::testkit {

// The system's reasons for a file that is not there, and for one in a folder that is
// not there, as messages quote them.
#ifdef _WIN32
inline constexpr std::string_view kNoSuchFile = "The system cannot find the file specified";
inline constexpr std::string_view kNoSuchFolder = "The system cannot find the path specified";
#else
inline constexpr std::string_view kNoSuchFile = "No such file or directory";
inline constexpr std::string_view kNoSuchFolder = "No such file or directory";
#endif

// The exit status of a run that Ctrl-C stopped: on POSIX systems the process ends by
// SIGINT, which a shell gives as 128 + 2.
#ifdef _WIN32
inline constexpr int kBreakStatus = 255;
#else
inline constexpr int kBreakStatus = 130;
#endif

struct RunResult {
  int status;       // the exit status (0..255); 128 + n for a process ended by signal n
  std::string out;  // everything written to standard output
  std::string err;  // everything written to standard error
};

// Runs command[0] (searched in PATH when it holds no "/") with command[1..] as its
// arguments, in the directory cwd (the current one when empty), with standard input
// holding stdin_text, or reading /dev/null when there is none. Waits for it to end.
// Throws std::runtime_error when the command cannot be started.
RunResult RunCommand(const std::vector<std::string>& command,
                     std::optional<std::string_view> stdin_text = std::nullopt,
                     const std::string& cwd = {});

#ifdef _WIN32
// Runs program with the command line command_line as it stands (its first word the
// program's name), quoted as cmd hands it on, otherwise as RunCommand.
RunResult RunCommandLine(const std::string& program, const std::string& command_line,
                         std::optional<std::string_view> stdin_text = std::nullopt,
                         const std::string& cwd = {});
#endif

// Which standard streams of a program are a terminal.
struct TerminalStreams {
  bool in = false;
  bool out = false;
  bool err = false;
};

// What a program run with some of its streams on a terminal left: the streams that were
// not on it in result (empty for those that were), and what the terminal showed.
struct TerminalRun {
  RunResult result;
  std::string shown;
};

// Runs command as RunCommand does, with the streams of on_terminal on one pseudo-terminal
// (testkit::Terminal: no echo, output as written), columns characters wide (0: a
// terminal that does not tell its width). input is typed at the terminal when standard
// input is on it (then the end of input is typed), else it is the content of standard
// input.
TerminalRun RunOnTerminal(const std::vector<std::string>& command, TerminalStreams on_terminal,
                          std::optional<std::string_view> input = std::nullopt,
                          const std::string& cwd = {}, int columns = 0);

// text with the time of every summary line ("... failed in 0.31 s", "... pruned in 0.31 s") written
// "#": the time a run takes varies, its counts must not.
std::string MaskedTimes(std::string_view text);

// The counts of a summary line: element sets whose ELM file is new, changed or
// unchanged, skipped and failed; pruned, when --prune was asked; moved from one naming to
// the other by --prune, when any were.
struct SetCounts {
  int created = 0;
  int changed = 0;
  int unchanged = 0;
  int skipped = 0;
  int failed = 0;
  std::optional<int> pruned = std::nullopt;
  int moved = 0;
  // With --only or --where: every set met, of which the others were chosen.
  std::optional<int> met = std::nullopt;
  // A dry run: "would be" before the counts, and pruned as "to prune".
  bool dry_run = false;
};

// The summary line of an input with its time masked as MaskedTimes does, line end
// included: "kelvane: <input>: <n> sets[, <chosen> chosen]: <created> new, <changed> changed,
// <unchanged> unchanged, <skipped>
// skipped, <failed> failed[, <pruned> pruned][, <moved> moved naming] in # s".
std::string Summary(std::string_view input, const SetCounts& counts);

// The blank-separated words of text (a command prefix such as an emulator and its options).
std::vector<std::string> SplitWords(std::string_view text);

// The kelvane command with args: the executable KELVANE_EXE, behind the words of
// KELVANE_EMULATOR when the build runs its programs through an emulator.
inline std::vector<std::string> KelvaneCommand(const std::vector<std::string>& args,
#ifdef KELVANE_EXE
                                               std::string_view exe = KELVANE_EXE,
#else
                                               std::string_view exe,
#endif
#ifdef KELVANE_EMULATOR
                                               std::string_view emulator = KELVANE_EMULATOR
#else
                                               std::string_view emulator = {}
#endif
) {
  std::vector<std::string> command = SplitWords(emulator);
  command.emplace_back(exe);
  command.insert(command.end(), args.begin(), args.end());
  return command;
}

// What every script of RunShell begins with: K, the executable, and the function kelvane,
// which runs it behind the emulator of a cross build (from the script's arguments $1 and
// $2); and the function
//   wait_for ROUNDS GAP WHAT CONDITION
// which evaluates the shell text CONDITION every GAP seconds until it holds and, after
// ROUNDS rounds in vain, says "gave up waiting for WHAT" on both streams, kills the
// script's background jobs (listed in .wait-for-jobs: dash lists no jobs in a command
// substitution) and ends the script with status 124: a wait whose event never
// comes (a lock never taken) fails in seconds, naming what it waited for.
inline constexpr std::string_view kShellPrelude =
    "K=\"$1\"; E=\"$2\"; kelvane() { $E \"$K\" \"$@\"; }; "
    "wait_for() { _wr=$1; _wg=$2; _ww=$3; shift 3; _wn=0; until eval \"$@\"; do "
    "_wn=$((_wn + 1)); if [ \"$_wn\" -ge \"$_wr\" ]; then echo \"gave up waiting for $_ww\"; "
    "echo \"gave up waiting for $_ww\" >&2; jobs -p > .wait-for-jobs; "
    "for _wj in $(cat .wait-for-jobs); do kill -KILL \"$_wj\"; done; exit 124; fi; "
    "sleep \"$_wg\"; done; }; ";

#ifdef KELVANE_EXE
// Runs the shell script (after kShellPrelude) in the directory cwd with sh, standard
// input reading /dev/null, as RunCommand.
inline RunResult RunShell(const std::string& cwd, const std::string& script) {
  std::vector<std::string> command = KelvaneCommand({});
  command.pop_back();  // the executable, after the emulator's words
  std::string emulator;
  for (const std::string& word : command) emulator.append(word).append(" ");
  return RunCommand({"sh", "-c", std::string(kShellPrelude) + script, "sh", KELVANE_EXE, emulator},
                    std::nullopt, cwd);
}

// Runs the built kelvane with args, standard input and working directory as RunCommand.
inline RunResult RunKelvane(const std::vector<std::string>& args,
                            std::optional<std::string_view> stdin_text = std::nullopt,
                            const std::string& cwd = {}) {
  return RunCommand(KelvaneCommand(args), stdin_text, cwd);
}
#endif

}  // namespace kelvane::testkit
