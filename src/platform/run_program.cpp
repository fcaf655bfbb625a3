// An outside program started with an argument vector, without a shell.
#include "platform/run_program.hpp"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

extern char** environ;

namespace plat {

namespace {

// Only space and tab separate words; any other byte, a newline included, stays inside a word.
bool is_blank(char c) { return c == ' ' || c == '\t'; }

// The spawn attributes and file actions, released on every path.
struct SpawnSetup {
  posix_spawnattr_t attr{};
  posix_spawn_file_actions_t actions{};
  SpawnSetup() {
    ::posix_spawnattr_init(&attr);
    ::posix_spawn_file_actions_init(&actions);
  }
  ~SpawnSetup() {
    ::posix_spawn_file_actions_destroy(&actions);
    ::posix_spawnattr_destroy(&attr);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;
};

// Interrupt and quit ignored here while the child runs (as system() does).
class IgnoreInterrupts {
 public:
  // The dispositions in force before are saved so that the destructor puts back exactly what the
  // caller had, whatever that was.
  IgnoreInterrupts() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    ::sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGINT, &ignore, &old_int_);
    ::sigaction(SIGQUIT, &ignore, &old_quit_);
  }
  ~IgnoreInterrupts() {
    ::sigaction(SIGINT, &old_int_, nullptr);
    ::sigaction(SIGQUIT, &old_quit_, nullptr);
  }
  IgnoreInterrupts(const IgnoreInterrupts&) = delete;
  IgnoreInterrupts& operator=(const IgnoreInterrupts&) = delete;

 private:
  // The actions for interrupt and quit from before the constructor, restored by the destructor.
  struct sigaction old_int_ {};
  struct sigaction old_quit_ {};
};

// Our environment with `additions` put in, each replacing an entry of its name.
std::vector<std::string> merged_environment(const std::vector<std::string>& additions) {
  std::vector<std::string> env;
  // environ may be null when the process has no environment; the result then holds only the
  // additions.
  for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
    const std::string_view entry(*e);
    // An entry without "=" counts as a name as a whole.
    const std::string_view name = entry.substr(0, entry.find('='));
    bool replaced = false;
    for (const std::string& a : additions) {
      if (std::string_view(a).substr(0, a.find('=')) == name) replaced = true;
    }
    if (!replaced) env.emplace_back(entry);
  }
  // Example: ours "LANG=C" and "HOME=/x" with additions {"LANG=es"} give "HOME=/x", "LANG=es";
  // replaced entries drop out and every addition goes at the end.
  env.insert(env.end(), additions.begin(), additions.end());
  return env;
}

// Builds argv and envp from the strings, sets the child's signals and standard descriptors, starts
// words[0] through PATH and waits for it; only a failed start gives started false.
RunResult spawn_and_wait(const std::vector<std::string>& words, const RunOptions& options) {
  std::vector<char*> argv;
  argv.reserve(words.size() + 1);
  // The pointers point into `words`, which outlives the spawn; the const_cast only meets the argv
  // signature.
  for (const std::string& w : words) argv.push_back(const_cast<char*>(w.c_str()));
  argv.push_back(nullptr);

  std::vector<std::string> env_words;
  std::vector<char*> envp;
  // Without additions the child gets our environment unchanged.
  char** env = environ;
  if (!options.environment.empty()) {
    env_words = merged_environment(options.environment);
    envp.reserve(env_words.size() + 1);
    for (const std::string& e : env_words) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    env = envp.data();
  }

  SpawnSetup setup;
  // Ignored dispositions survive exec, so SIGINT, SIGQUIT and SIGPIPE are reset to their defaults
  // in the child, or it would inherit the ignore set below; the empty mask leaves it no blocked
  // signals.
  sigset_t defaults;
  ::sigemptyset(&defaults);
  ::sigaddset(&defaults, SIGINT);
  ::sigaddset(&defaults, SIGQUIT);
  ::sigaddset(&defaults, SIGPIPE);
  sigset_t none;
  ::sigemptyset(&none);
  ::posix_spawnattr_setsigdefault(&setup.attr, &defaults);
  ::posix_spawnattr_setsigmask(&setup.attr, &none);
  ::posix_spawnattr_setflags(&setup.attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  if (options.input_fd >= 0) ::posix_spawn_file_actions_adddup2(&setup.actions, options.input_fd, 0);
  // Standard output and error both go to output_fd, so all the program's messages land in one
  // place.
  if (options.output_fd >= 0) {
    ::posix_spawn_file_actions_adddup2(&setup.actions, options.output_fd, 1);
    ::posix_spawn_file_actions_adddup2(&setup.actions, options.output_fd, 2);
  }
  // Descriptors that escaped close-on-exec (and the locks on them) stay with us.
  ::posix_spawn_file_actions_addclosefrom_np(&setup.actions, 3);

  // Set only after the setup, so interrupt and quit are ignored just for the spawn and the wait;
  // the destructor restores them on every return.
  IgnoreInterrupts quiet;
  pid_t pid = 0;
  const int err = ::posix_spawnp(&pid, argv[0], &setup.actions, &setup.attr, argv.data(), env);
  if (err != 0) return {false, "cannot start " + words[0] + ": " + std::strerror(err)};
  int status = 0;
  // exit_status stays -1 unless the child ended by itself; a signal or a failed waitpid leaves it
  // so.
  RunResult result{true, "", -1};
  for (;;) {
    if (::waitpid(pid, &status, 0) >= 0) {
      if (WIFEXITED(status)) result.exit_status = WEXITSTATUS(status);
      break;
    }
    if (errno != EINTR) break;  // ECHILD: someone else reaped it; it has ended either way
  }
  return result;
}

}  // namespace

// Example: "  lp\t-o raw " gives "lp", "-o", "raw"; an empty or all-blank setting gives no words.
std::vector<std::string> split_command(std::string_view setting) {
  std::vector<std::string> words;
  std::size_t i = 0;
  while (i < setting.size()) {
    while (i < setting.size() && is_blank(setting[i])) ++i;
    const std::size_t start = i;
    while (i < setting.size() && !is_blank(setting[i])) ++i;
    if (i > start) words.emplace_back(setting.substr(start, i - start));
  }
  return words;
}

RunResult run_words(const std::vector<std::string>& words, const RunOptions& options, const RunHooks& hooks) {
  // All checks come before the before hook, so a refused command calls neither hook.
  if (words.empty()) return {false, "no program is set"};
  for (const std::string& w : words) {
    // A NUL would end the C string early and silently shorten the argument.
    if (w.find('\0') != std::string::npos) return {false, "a NUL byte in the command"};
  }
  for (const std::string& e : options.environment) {
    // The find('=') test comes first, so front() is never reached for an empty entry.
    if (e.find('=') == std::string::npos || e.front() == '=' || e.find('\0') != std::string::npos) {
      return {false, "a bad environment entry for " + words[0] + ": " + e};
    }
  }
  if (hooks.before) hooks.before();
  RunResult result;
  // The after hook also runs when the spawn throws, keeping it paired with the before hook.
  try {
    result = spawn_and_wait(words, options);
  } catch (...) {
    if (hooks.after) hooks.after();
    throw;
  }
  if (hooks.after) hooks.after();
  return result;
}

RunResult run_and_wait(std::string_view setting, const std::string& file, const RunHooks& hooks,
                       const RunOptions& options) {
  std::vector<std::string> words = split_command(setting);
  if (words.empty()) return {false, "no program is set"};
  // The file name stays one argument even when it holds blanks.
  words.push_back(file);
  return run_words(words, options, hooks);
}

}  // namespace plat
