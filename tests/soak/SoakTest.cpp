// A random-use soak of every window of the program's layouts: the walk of
// the dead-control test opens them all with a small line loaded, data goes
// into every module window (SoakModuleData), then a seeded generator fires
// enabled controls, menu items, typed values and mouse gestures through the
// real widgets, and answers the message boxes, input queries and modal
// dialogs at random through the dialog facade. Besides single clicks its
// steps start a run and, while the run's progress loop lets events
// through, press its start again or close its window (the title bar's X or
// its "Exit"); they flood every edit of a window with values past an int,
// negative ones and texts that are no number before a start; and most of
// the program's own modal windows really show and are closed from
// inside their modal run with Escape, the title bar's X or a button. The
// last steps are printed with any failure (and with a crash the sanitizers
// end the run at).
//
// The run stays inside its temporary folder: the file dialogs are answered
// without a new name (the names the walk chose, all in that folder, stay),
// the project and program folders are that folder, and the listing of the
// checkout and of $HOME is compared before and after.
//
// The steps depend on the seed alone, not on the machine's speed or cores:
// the windows are listed in a fixed order, the main thread's steady clock
// is the soak's own (the status window's poll, delays, the patience before
// a long step's "stop"), Qt's widget timers fire once between steps, and
// the folder's name has a fixed length. So a seed and a step count give the
// same steps, and the same finding at the same step, on every run: CI runs
// each layout for KORVEX_SOAK_STEPS steps (400 when unset) from its fixed
// seed; KORVEX_SOAK_SEED (a number) and KORVEX_SOAK_SECONDS (a time of the
// machine's clock, in place of the steps) make a run by hand.
// KORVEX_SOAK_TRACE=1 prints every step; 2 adds the open windows after each
// step and which of how many windows and controls it chose, 3 every usable
// widget where the steps start, 4 after every step too (two runs' traces
// differ first where the runs part). A step that has not ended after
// KORVEX_SOAK_HANG_SECONDS (90, the machine's clock) is a hang: the last
// steps and the stack where it hangs are printed.
#include "WindowTestFixture.h"

#include "analysis2d/DataAnalysisState.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "platform/PrintDevice.h"
#include "platform/ProfileCommit.h"
#include "shell/SystemRoutines.h"
#include "support/ShellTestSupport.h"
#include "support/SyntheticProfile.h"
#include "support/WindowWalk.h"
#include "SoakModuleData.h"
#include "windows/analysis2d/DataAnalysisForm.h"
#include "windows/shell/MainWindow.h"
#include "windows/shell/WindowRegistry.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractEventDispatcher>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QTimerEvent>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <mutex>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// Under AddressSanitizer a crash prints the last steps before the process
// ends.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KORVEX_SOAK_DEATH_CALLBACK 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) && !defined(KORVEX_SOAK_DEATH_CALLBACK)
#define KORVEX_SOAK_DEATH_CALLBACK 1
#endif
#ifdef KORVEX_SOAK_DEATH_CALLBACK
#include <sanitizer/common_interface_defs.h>
#endif
#include <csignal>
#include <execinfo.h>
#include <ctime>
#include <pthread.h>
#include <unistd.h>

// ------------------------------------------------------------ the clock
//
// The steps a seed gives must not depend on the machine's speed. The
// program reads the steady clock to decide when a long loop lets events
// through (the status window's poll), how long a delay or a pause lasts and
// how much of an autoscroll runs; while the soak runs, the main thread reads
// a clock of its own instead, which moves on by a fixed amount at each
// reading and at each round of the event loop. Other threads (the workers,
// the hang watch) keep the real clock.
namespace soakclock {
namespace {
std::atomic<bool> on{false};
pthread_t mainThread;
long long virtualNs = 0; // read and moved by the main thread only
constexpr long long kReadingNs = 1'000'000;  // a reading: 1 ms
constexpr long long kRoundNs = 10'000'000;   // an event-loop round: 10 ms
} // namespace

// The machine's monotonic clock, whatever the soak does.
long long RealNs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<long long>(t.tv_sec) * 1'000'000'000LL + t.tv_nsec;
}
bool OnThisThread() { return on.load(std::memory_order_acquire) && pthread_equal(pthread_self(), mainThread); }
// The soak's clock of the main thread starts where the clock stood, so that
// times taken before are earlier.
void Start() {
  mainThread = pthread_self();
  virtualNs = std::max(virtualNs, RealNs());
  on.store(true, std::memory_order_release);
}
// Back to the machine's clock; the main thread's readings stay where the
// soak's clock was until the machine's clock is later.
void Stop() { on.store(false, std::memory_order_release); }
long long Now() { return virtualNs; }
void Advance(long long ns) {
  if (OnThisThread()) virtualNs += ns;
}
long long Reading() {
  if (OnThisThread()) return virtualNs += kReadingNs;
  const long long real = RealNs();
  return pthread_equal(pthread_self(), mainThread) ? std::max(real, virtualNs) : real;
}
// The date and time of day: the program seeds its random models and media
// from it. While the soak runs the main thread's reads a fixed start
// (2026-01-01 00:00 UTC) plus the soak's clock, so the same seed makes the
// same random models.
long long WallReading() {
  static long long startedNs = 0;
  if (OnThisThread()) {
    if (startedNs == 0) startedNs = virtualNs;
    return 1'767'225'600'000'000'000LL + (Reading() - startedNs);
  }
  timespec t{};
  clock_gettime(CLOCK_REALTIME, &t);
  return static_cast<long long>(t.tv_sec) * 1'000'000'000LL + t.tv_nsec;
}
} // namespace soakclock

// The program's readings of the steady and the system clock (libstdc++
// gives them from the library, so these definitions take their place),
// answered by the soak's clock.
#if defined(__GLIBCXX__)
namespace std::chrono {
inline namespace _V2 {
steady_clock::time_point steady_clock::now() noexcept {
  return time_point(duration(soakclock::Reading()));
}
system_clock::time_point system_clock::now() noexcept {
  return time_point(duration(soakclock::WallReading()));
}
} // namespace _V2
} // namespace std::chrono
#endif

namespace {

namespace fs = std::filesystem;
using platform::Dialogs;

// ------------------------------------------------------------ last steps

std::deque<std::string>& LastSteps() {
  static std::deque<std::string> steps;
  return steps;
}

// The steps are read by the hang watch's thread as well.
std::mutex& StepsLock() {
  static std::mutex lock;
  return lock;
}

std::string LastStepsText() {
  std::lock_guard<std::mutex> hold(StepsLock());
  std::string text = "last steps of the soak:\n";
  for (const std::string& s : LastSteps()) text += "  " + s + "\n";
  return text;
}

void PrintLastSteps() { std::fputs(LastStepsText().c_str(), stderr); }

// KORVEX_SOAK_TRACE=1 prints every step as it is taken (for a run that
// hangs).
// The soak's folder, written as "<folder>" in the steps (its name differs
// from run to run).
std::string& SoakFolder() {
  static std::string folder;
  return folder;
}

// What the steps did and where, counted for the run's summary: each kind
// of step, each kind of act inside a run or a modal window, and the steps
// taken in each window.
std::map<std::string, long>& Tally() {
  static std::map<std::string, long> tally;
  return tally;
}

void Count(const std::string& step) {
  auto& tally = Tally();
  static const std::pair<const char*, const char*> acts[] = {
      {"  during the run: pressed again", "run: its start pressed again"},
      {"  during the run: chose", "run: its window's Exit chosen"},
      {"  during the run: the title bar's X", "run: its window's X"},
      {"  dialog ", "modal: asked"},
      {" returned ", "modal: shown"},
      {": Escape", "modal: Escape"},
      {": the title bar's X", "modal: X"},
      {": click ", "modal: a button"},
      {"its edits put back", "modal: its edits put back"},
      {"hidden by hand", "modal: hidden by hand"},
  };
  if (step.rfind("  ", 0) == 0) {
    for (const auto& [text, name] : acts)
      if (step.find(text) != std::string::npos && (step.rfind("  modal ", 0) == 0 || text[0] == ' ')) {
        ++tally[name];
        return;
      }
    return;
  }
  // "<layout> #<n> <window>: <kind> ..."
  const std::size_t hash = step.find(" #"), colon = step.find(": ");
  if (hash == std::string::npos || colon == std::string::npos || colon < hash) return;
  const std::size_t space = step.find(' ', hash + 2);
  if (space == std::string::npos || space > colon) return;
  std::string window = step.substr(space + 1, colon - space - 1);
  window = window.substr(0, window.find(' '));
  const std::string kind = step.substr(colon + 2, step.find(' ', colon + 2) - colon - 2);
  ++tally["step: " + kind];
  ++tally["window: " + window];
}

void Record(const std::string& text) {
  std::string step = text;
  const std::string& folder = SoakFolder();
  if (!folder.empty())
    for (std::size_t at = step.find(folder); at != std::string::npos; at = step.find(folder, at + 8))
      step.replace(at, folder.size(), "<folder>");
  static const bool trace = std::getenv("KORVEX_SOAK_TRACE") != nullptr;
  // With the machine's seconds since the first step, to find slow steps.
  static const long long started = soakclock::RealNs();
  if (trace) std::fprintf(stderr, "soak: %8.2f %s\n", (soakclock::RealNs() - started) / 1e9, step.c_str());
  std::lock_guard<std::mutex> hold(StepsLock());
  Count(step);
  auto& steps = LastSteps();
  steps.push_back(step);
  if (steps.size() > 40) steps.pop_front();
}

// The stack of the thread that hangs, printed from a signal sent to it
// (the process ends right after).
void PrintHungStack(int) {
  static const char title[] = "soak: where the step hangs:\n";
  (void)!write(STDERR_FILENO, title, sizeof title - 1);
#ifdef KORVEX_SOAK_DEATH_CALLBACK
  __sanitizer_print_stack_trace();
#else
  void* frames[64];
  backtrace_symbols_fd(frames, backtrace(frames, 64), STDERR_FILENO);
#endif
}

// A step that does not end within the limit is a hang: the last steps and
// the stack where it hangs are printed and the run ends as a failure.
class THangWatch {
public:
  explicit THangWatch(int seconds) : limit_(seconds), main_(pthread_self()), thread_([this] { Watch(); }) {}
  ~THangWatch() {
    {
      std::lock_guard<std::mutex> hold(lock_);
      done_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }
  void StepStarts() { started_.store(Now()); }
  void StepEnds() { started_.store(0); }

private:
  static long long Now() {
    return soakclock::RealNs() / 1'000'000'000LL;
  }
  void Watch() {
    std::unique_lock<std::mutex> hold(lock_);
    while (!wake_.wait_for(hold, std::chrono::seconds(1), [this] { return done_; })) {
      const long long started = started_.load();
      if (started != 0 && Now() - started > limit_) {
        std::fprintf(stderr, "soak: a step has not ended after %d seconds (a hang)\n", limit_);
        PrintLastSteps();
        std::fflush(stderr);
        struct sigaction action {};
        action.sa_handler = &PrintHungStack;
        sigaction(SIGUSR2, &action, nullptr);
        pthread_kill(main_, SIGUSR2);
        // The stack is symbolized in the hanging thread (on a loaded machine
        // that takes a while); then the run ends.
        hold.unlock();
        std::this_thread::sleep_for(std::chrono::seconds(60));
        std::fflush(stderr);
        std::_Exit(1);
      }
    }
  }
  int limit_;
  pthread_t main_;
  std::atomic<long long> started_{0};
  std::mutex lock_;
  std::condition_variable wake_;
  bool done_ = false;
  std::thread thread_;
};

// -------------------------------------------------------- outside folders

// Every file below root (not into the skipped folders) with its size and
// modification time.
std::map<std::string, std::string> Listing(const fs::path& root, const std::set<std::string>& skip, int depth) {
  std::map<std::string, std::string> files;
  std::error_code ec;
  if (!fs::exists(root, ec)) return files;
  fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    const fs::path& p = it->path();
    const std::string name = p.filename().string();
    if (it->is_directory(ec) && (skip.count(name) || it.depth() >= depth)) {
      it.disable_recursion_pending();
      if (skip.count(name)) continue;
    }
    std::error_code e2;
    const auto size = it->is_regular_file(e2) ? it->file_size(e2) : 0;
    const auto time = fs::last_write_time(p, e2).time_since_epoch().count();
    files[p.string()] = std::to_string(size) + "@" + std::to_string(time);
  }
  return files;
}

struct TOutsideListing {
  std::map<std::string, std::string> Checkout, Home;
  static TOutsideListing Take() {
    TOutsideListing l;
    l.Checkout = Listing(KORVEX_SOURCE_DIR, {".git", "build"}, 64);
    if (const char* home = std::getenv("HOME"))
      // Caches that other programs on the machine fill while the soak runs
      // are not the program's.
      l.Home = Listing(home, {".cache", ".ccache", ".debug", ".git", "build", "wt", "main", "shared"}, 3);
    return l;
  }
};

std::vector<std::string> Changes(const std::map<std::string, std::string>& before,
                                 const std::map<std::string, std::string>& after) {
  std::vector<std::string> changed;
  for (const auto& [file, stamp] : after) {
    const auto it = before.find(file);
    if (it == before.end())
      changed.push_back("new " + file);
    else if (it->second != stamp)
      changed.push_back("changed " + file);
  }
  for (const auto& [file, stamp] : before)
    if (!after.count(file)) changed.push_back("removed " + file);
  return changed;
}

int EnvNumber(const char* name, int fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::atoi(v) : fallback;
}

// ---------------------------------------------------------- the generator

// Where a window sits among the objects: the names of its owners from the
// top, each with its place among its owner's children (made in the same
// order on every run).
std::string OwnerPath(const QObject* o) {
  std::string path;
  for (; o; o = o->parent()) {
    const QObject* owner = o->parent();
    const int place = owner ? static_cast<int>(owner->children().indexOf(const_cast<QObject*>(o))) : -1;
    char number[16];
    std::snprintf(number, sizeof number, "%06d", place);
    path = o->objectName().toStdString() + "#" + number + "/" + path;
  }
  return path;
}

// The top-level windows in an order that does not depend on where they lie
// in memory (Qt keeps them in a set of pointers): by name, class, title and
// where they sit among the objects.
std::vector<QWidget*> TopLevelWindows() {
  const QWidgetList all = QApplication::topLevelWidgets();
  std::vector<QWidget*> windows(all.begin(), all.end());
  std::stable_sort(windows.begin(), windows.end(), [](const QWidget* a, const QWidget* b) {
    const int byName = a->objectName().compare(b->objectName());
    if (byName != 0) return byName < 0;
    const int byClass = std::strcmp(a->metaObject()->className(), b->metaObject()->className());
    if (byClass != 0) return byClass < 0;
    if (a->windowTitle() != b->windowTitle()) return a->windowTitle() < b->windowTitle();
    return OwnerPath(a) < OwnerPath(b);
  });
  return windows;
}

const std::vector<std::string> kTypedValues = {"0",   "1",    "-5",   "..",  "abc", "1e30", "-1e30", "999999999",
                                               "0.001", "",  "3,5",  "nan", "2147483648", "-0", "12.5", "100",
                                               "9.9e9", "1e",   "-",    "-2147483649", "1e11", "-2.1e9"};

// What a flood of a window's edits types: values past an int, negative ones
// and texts that are no number, all of them into every edit at once, so
// that the next start reads nothing but them.
const std::vector<std::string> kHostileValues = {"1e30", "2147483648", "9.9e9", "-1e30", "-2147483649", "-5",
                                                 "-1",   "abc",        "1e",    "-",     "",            "0"};

// A button that starts a run of its window (by its caption or name).
bool IsStart(const QAbstractButton* b) {
  const QString t = b->text().remove('&').trimmed().toLower() + " " + b->objectName().toLower();
  for (const char* word : {"start", "generat", "fill", "create", "merge", "migrat", "run", "comput", "calculat",
                           "apply", "interpol", "tomograph", "raster", "stack", "semblance", "spectrum"})
    if (t.contains(QLatin1String(word))) return true;
  return false;
}

// A modal window the soak lets show and closes itself, as a user would: the
// program's own forms, not the file, folder, colour, font and printer
// choices of the system (their answers keep the names the walk chose).
bool ShowsItself(const std::string& name) {
  if (name.size() > 4 && name.compare(name.size() - 4, 4, "Form") == 0) return true;
  for (const char* system : {"Dialog", "Open", "Save", "directory", "Printer", "Tape", "SCSI"})
    if (name.find(system) != std::string::npos) return false;
  return true;
}

// How many modal windows the soak's answerer runs through their own show
// now (the watch leaves them be: they run inside the facade).
int& ShownModals() {
  static int shown = 0;
  return shown;
}

std::string Describe(const QObject* o) {
  std::string name = o->objectName().toStdString();
  if (const auto* a = qobject_cast<const QAction*>(o)) name += " \"" + a->text().toStdString() + "\"";
  if (const auto* b = qobject_cast<const QAbstractButton*>(o)) name += " \"" + b->text().toStdString() + "\"";
  return name.empty() ? std::string(o->metaObject()->className()) : name;
}

class TSoak {
public:
  explicit TSoak(std::uint32_t seed, const std::string& layout) : random_(seed), layout_(layout) {}

  template <typename T> T& Pick(std::vector<T>& v) {
    const std::size_t i = Uniform(v.size());
    picked_ = " [" + std::to_string(i + 1) + "/" + std::to_string(v.size()) + "]";
    return v[i];
  }
  std::size_t Uniform(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random_); }
  bool Chance(int percent) { return static_cast<int>(Uniform(100)) < percent; }

  // The dialogs of the run are answered at random: a box takes one of its
  // buttons, an input query one of the typed values or a cancel, a modal
  // dialog OK or Cancel with the names it had (so no new file or folder).
  void InstallAnswerer() {
    Dialogs::TTestAnswerer a;
    a.Message = [this](const std::string&, platform::TMsgDlgType, unsigned buttons) {
      std::vector<int> results;
      const std::pair<unsigned, int> map[] = {{platform::mbYes, platform::mrYes},       {platform::mbNo, platform::mrNo},
                                              {platform::mbOK, platform::mrOk},         {platform::mbCancel, platform::mrCancel},
                                              {platform::mbAbort, platform::mrAbort},   {platform::mbRetry, platform::mrRetry},
                                              {platform::mbIgnore, platform::mrIgnore}, {platform::mbAll, platform::mrAll}};
      for (const auto& [button, result] : map)
        if (buttons & button) results.push_back(result);
      if (results.empty()) return static_cast<int>(platform::mrOk);
      return Pick(results);
    };
    a.Input = [this](const std::string&, const std::string&) -> std::optional<std::string> {
      if (Chance(30)) return std::nullopt;
      return kTypedValues[Uniform(kTypedValues.size())];
    };
    // Most of the program's own modal windows (not within another) show
    // and are closed from inside their modal run: with Escape or the title
    // bar's X as a display gives them, or one of their buttons, after a few
    // random steps in them; the others are answered OK or Cancel.
    a.ModalWindow = [this](const std::string& name, const platform::TModalHandler& show) {
      Record("  dialog " + name);
      if (show && Stepping && modalDepth_ == 0 && Arm && ShowsItself(name) && Chance(60)) return RunShown(name, show);
      return static_cast<int>(Chance(50) ? platform::mrOk : platform::mrCancel);
    };
    Dialogs::SetTestAnswerer(a);
  }

  // Runs the modal window through show, and from its first event-loop
  // round on acts in it: some random steps, then a close (Escape, the X, a
  // button, in turn until it goes; after four tries its edits are put back,
  // after eight it is hidden by hand and noted).
  int RunShown(const std::string& name, const platform::TModalHandler& show) {
    const QPointer<QWidget> before = QApplication::activeModalWidget();
    int inner = Chance(50) ? static_cast<int>(1 + Uniform(3)) : 0;
    const int first = static_cast<int>(Uniform(3));
    int tries = 0, waited = 0;
    ++modalDepth_;
    ++ShownModals();
    Arm(1, 1, [this, before, inner, first, tries, waited, name]() mutable {
      QWidget* m = QApplication::activeModalWidget();
      if (!m || m == before) {
        // A window that was open already before its modal run shows on
        // (Qt makes it modal only at its next show): it goes by its name.
        m = nullptr;
        for (QWidget* w : TopLevelWindows())
          if (w->isVisible() && w->objectName().toStdString() == name) m = w;
      }
      if (!m) return ++waited > 400; // not shown (yet)
      if (inner > 0) {
        --inner;
        Step(0);
        return false;
      }
      const QPointer<QWidget> modal = m;
      switch ((first + tries) % 3) {
      case 0:
        Record("  modal " + name + ": Escape");
        if (modal->windowHandle()) QTest::keyClick(modal->windowHandle(), Qt::Key_Escape);
        break;
      case 1: {
        Record("  modal " + name + ": the title bar's X");
        QCloseEvent close;
        if (modal->windowHandle()) QCoreApplication::sendEvent(modal->windowHandle(), &close);
        break;
      }
      default: {
        std::vector<QAbstractButton*> buttons;
        for (QAbstractButton* b : modal->findChildren<QAbstractButton*>())
          if (Usable(b, modal)) buttons.push_back(b);
        if (buttons.empty()) break;
        QAbstractButton* b = Pick(buttons);
        Record("  modal " + name + ": click " + Describe(b));
        QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
        break;
      }
      }
      ++tries;
      if (!modal || tries < 4) return false;
      if (tries == 4) {
        // A window that refuses to close over a value it cannot read (its
        // message says so) gets its values corrected, as a user would.
        Record("  modal " + name + " still open after four tries: its edits put back");
        RestoreWindow(modal->objectName().toStdString());
        return false;
      }
      if (tries < 8) return false;
      Record("  modal " + name + " still open after eight tries: hidden by hand");
      modal->hide();
      return true;
    });
    const int result = show();
    Arm(1, 0, nullptr);
    --ShownModals();
    --modalDepth_;
    Record("  modal " + name + " returned " + std::to_string(result));
    return result;
  }

  // Arms an action for the watch to run in slot 0 (a step's) or 1 (a modal
  // window's) from the given event-loop round of the step on, once a round
  // until it returns true; nullptr disarms the slot. Set by the run.
  std::function<void(int slot, int rounds, std::function<bool()> action)> Arm;
  // Whether slot 0's action has run.
  std::function<bool()> Fired;
  // Inside a step (where the watch acts in the event-loop rounds).
  bool Stepping = false;

  // The windows a user can act in now: the visible top-level windows, or
  // only the active modal one and its own windows while one runs.
  std::vector<QWidget*> OpenWindows() const {
    std::vector<QWidget*> windows;
    QWidget* modal = QApplication::activeModalWidget();
    for (QWidget* w : TopLevelWindows()) {
      // A tool tip comes after a pause of the machine's clock.
      if (!w->isVisible() || qobject_cast<QMenu*>(w) || w->objectName().isEmpty() || w->windowType() == Qt::ToolTip)
        continue;
      if (modal && w != modal && !modal->isAncestorOf(w)) continue;
      windows.push_back(w);
    }
    return windows;
  }

  bool Usable(const QWidget* w, const QWidget* window) const {
    return w->isVisibleTo(window) && w->isEnabled() && w->window() == window && !w->objectName().startsWith("qt_");
  }

  // One random step in a random window; false when no window is open.
  bool Step(int number) {
    std::vector<QWidget*> windows = OpenWindows();
    if (windows.empty()) return false;
    QPointer<QWidget> window = Pick(windows);
    Touched = window;
    // With KORVEX_SOAK_TRACE=2 a step says which of how many windows and
    // controls it chose (where two runs part, the lists differed).
    const std::string where = layout_ + " #" + std::to_string(number) + " " + window->objectName().toStdString() +
                              (detail_ ? picked_ : std::string()) + ": ";
    switch (Uniform(13)) {
    case 10:
    case 11: {
      // Any open window's start: the module windows have many.
      std::vector<QAbstractButton*> starts;
      for (QWidget* w : windows)
        for (QAbstractButton* b : w->findChildren<QAbstractButton*>())
          if (Usable(b, w) && IsStart(b)) starts.push_back(b);
      if (starts.empty()) return StartStep(window, where, Uniform(3) == 0);
      QAbstractButton* b = Pick(starts);
      const std::string at = layout_ + " #" + std::to_string(number) + " " + b->window()->objectName().toStdString() +
                             (detail_ ? picked_ : std::string()) + ": ";
      return StartStep(b->window(), at, Uniform(3) == 0, b);
    }
    case 12:
      return FloodStep(window, where);
    case 0:
    case 1:
    case 2: {
      std::vector<QAbstractButton*> buttons;
      for (QAbstractButton* b : window->findChildren<QAbstractButton*>())
        if (Usable(b, window)) buttons.push_back(b);
      if (buttons.empty()) return true;
      QAbstractButton* b = Pick(buttons);
      Touched = b;
      Record(where + "click " + Describe(b) + Chosen());
      QPointer<QAbstractButton> pressed = b;
      QTest::mousePress(b, Qt::LeftButton, {}, b->rect().center());
      if (pressed)
        QTest::mouseRelease(pressed, Qt::LeftButton, {}, pressed->rect().center());
      else
        ReleaseMouse(Qt::LeftButton);
      return true;
    }
    case 3:
    case 4: {
      std::vector<QAction*> actions;
      for (QMenuBar* bar : window->findChildren<QMenuBar*>())
        for (QAction* top : bar->actions())
          if (top->menu() && top->isVisible() && top->isEnabled())
            for (QAction* a : top->menu()->actions())
              if (!a->isSeparator() && !a->menu() && a->isVisible() && a->isEnabled()) actions.push_back(a);
      if (actions.empty()) return true;
      QAction* a = Pick(actions);
      Record(where + "menu " + Describe(a) + Chosen());
      a->trigger();
      return true;
    }
    case 5:
    case 6: {
      std::vector<QWidget*> edits;
      for (QLineEdit* e : window->findChildren<QLineEdit*>())
        if (Usable(e, window) && !e->isReadOnly()) edits.push_back(e);
      for (QAbstractSpinBox* e : window->findChildren<QAbstractSpinBox*>())
        if (Usable(e, window) && !e->isReadOnly()) edits.push_back(e);
      if (edits.empty()) return true;
      QWidget* e = Pick(edits);
      Touched = e;
      const std::string chosen = picked_;
      const std::string value = kTypedValues[Uniform(kTypedValues.size())];
      Record(where + "type \"" + value + "\" into " + Describe(e) + Chosen(chosen));
      QPointer<QWidget> edit = e;
      edit->setFocus();
      QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
      if (edit) QTest::keyClicks(edit, QString::fromStdString(value));
      if (edit) QTest::keyClick(edit, Chance(70) ? Qt::Key_Return : Qt::Key_Tab);
      return true;
    }
    case 7: {
      std::vector<QWidget*> choices;
      for (QComboBox* c : window->findChildren<QComboBox*>())
        if (Usable(c, window) && c->count() > 0) choices.push_back(c);
      for (QTabBar* t : window->findChildren<QTabBar*>())
        if (Usable(t, window) && t->count() > 0) choices.push_back(t);
      for (QScrollBar* s : window->findChildren<QScrollBar*>())
        if (Usable(s, window)) choices.push_back(s);
      if (choices.empty()) return true;
      QWidget* c = Pick(choices);
      Touched = c;
      const std::string chosen = picked_;
      const Qt::Key key = Chance(50) ? Qt::Key_Down : Chance(50) ? Qt::Key_Up : Chance(50) ? Qt::Key_End : Qt::Key_Home;
      Record(where + "key " + std::to_string(static_cast<int>(key)) + " on " + Describe(c) + Chosen(chosen));
      c->setFocus();
      QTest::keyClick(c, key);
      return true;
    }
    default: {
      // A mouse gesture on a picture or another widget that takes the mouse.
      std::vector<QWidget*> targets;
      for (QWidget* w : window->findChildren<QWidget*>())
        if (Usable(w, window) && w->width() > 20 && w->height() > 20 && !qobject_cast<QAbstractButton*>(w) &&
            w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).empty())
          targets.push_back(w);
      if (targets.empty()) return true;
      QPointer<QWidget> t = Pick(targets);
      Touched = t;
      const std::string chosen = picked_;
      const QPoint from(static_cast<int>(Uniform(t->width())), static_cast<int>(Uniform(t->height())));
      const QPoint to(static_cast<int>(Uniform(t->width())), static_cast<int>(Uniform(t->height())));
      const Qt::MouseButton button = Chance(75) ? Qt::LeftButton : Qt::RightButton;
      const Qt::KeyboardModifiers mods = Chance(20) ? Qt::ShiftModifier : Chance(20) ? Qt::ControlModifier : Qt::NoModifier;
      std::ostringstream text;
      text << where << "mouse " << (button == Qt::LeftButton ? "left" : "right") << " " << from.x() << "," << from.y()
           << " -> " << to.x() << "," << to.y() << " on " << Describe(t) << Chosen(chosen);
      Record(text.str());
      if (Chance(20)) {
        QTest::mouseDClick(t, button, mods, from);
        if (!t) ReleaseMouse(button);
        return true;
      }
      QTest::mousePress(t, button, mods, from);
      if (t) QTest::mouseMove(t, (from + to) / 2);
      if (t) QTest::mouseMove(t, to);
      if (t)
        QTest::mouseRelease(t, button, mods, to);
      else
        ReleaseMouse(button);
      return true;
    }
    }
  }

  // A start button pressed, and while its run lets events through (its
  // progress loop) pressed again, or its window closed by the title bar's X
  // or by its "Exit"/"close" item: the run must refuse the second start, and
  // the window must wait for its run (or cancel it) before it goes.
  bool StartStep(QWidget* window, const std::string& where, bool twice, QAbstractButton* chosen = nullptr) {
    std::vector<QAbstractButton*> starts, all;
    if (chosen) starts.push_back(chosen);
    else
      for (QAbstractButton* b : window->findChildren<QAbstractButton*>())
        if (Usable(b, window)) {
          all.push_back(b);
          if (IsStart(b)) starts.push_back(b);
        }
    std::vector<QAbstractButton*>& from = starts.empty() ? all : starts;
    if (from.empty()) return true;
    QAbstractButton* b = chosen ? chosen : Pick(from);
    Touched = b;
    // Most runs let events through only a few times: mostly at one of the
    // first rounds, sometimes later in a long one.
    const int rounds = static_cast<int>(Chance(70) ? Uniform(3) : Uniform(30));
    QPointer<QAbstractButton> pressed = b;
    QPointer<QWidget> win = window;
    std::string how;
    QPointer<QAction> exitItem;
    if (twice) {
      how = "press again";
    } else {
      for (QMenuBar* bar : window->findChildren<QMenuBar*>())
        for (QAction* top : bar->actions())
          if (top->menu())
            for (QAction* a : top->menu()->actions()) {
              const QString t = a->text().remove('&').trimmed().toLower();
              if (!a->menu() && (t == "exit" || t == "close" || t == "quit")) exitItem = a;
            }
      how = exitItem && Chance(30) ? "\"" + exitItem->text().toStdString() + "\"" : "the title bar's X";
      if (how[0] != '"') exitItem = nullptr;
    }
    Record(where + "start " + Describe(b) + ", after " + std::to_string(rounds) + " rounds of its run: " + how + Chosen());
    Arm(0, rounds, [this, pressed, win, exitItem, twice] {
      // A window under a modal one takes no clicks, keys or close events
      // from the display (Qt drops them): wait until the modal one goes.
      if (win && !Reachable(win)) return false;
      if (twice) {
        Record("  during the run: pressed again");
        if (pressed) QTest::mouseClick(pressed, Qt::LeftButton, {}, pressed->rect().center());
      } else if (exitItem) {
        Record("  during the run: chose " + Describe(exitItem));
        exitItem->trigger();
      } else if (win && win->windowHandle()) {
        Record("  during the run: the title bar's X");
        QCloseEvent close;
        QCoreApplication::sendEvent(win->windowHandle(), &close);
      }
      return true;
    });
    QTest::mousePress(b, Qt::LeftButton, {}, b->rect().center());
    if (pressed)
      QTest::mouseRelease(pressed, Qt::LeftButton, {}, pressed->rect().center());
    else
      ReleaseMouse(Qt::LeftButton);
    if (!Fired()) Record("  (the step let no events through for that long)");
    Arm(0, 0, nullptr);
    return true;
  }

  // The edits of the window get a value an int or a count cannot take (or
  // no number), then a start button or another button is pressed.
  bool FloodStep(QWidget* window, const std::string& where) {
    std::vector<QPointer<QWidget>> edits;
    for (QLineEdit* e : window->findChildren<QLineEdit*>())
      if (Usable(e, window) && !e->isReadOnly()) edits.emplace_back(e);
    for (QAbstractSpinBox* e : window->findChildren<QAbstractSpinBox*>())
      if (Usable(e, window) && !e->isReadOnly()) edits.emplace_back(e);
    if (edits.empty()) return true;
    // At most four of them (a window's replots after each edit are the
    // soak's slowest part): the others get theirs at other floods.
    while (edits.size() > 4) edits.erase(edits.begin() + static_cast<std::ptrdiff_t>(Uniform(edits.size())));
    const std::string value = kHostileValues[Uniform(kHostileValues.size())];
    const bool mixed = Chance(50);
    Record(where + "flood " + std::to_string(edits.size()) + " edits with \"" + value + "\"" + (mixed ? " and others" : ""));
    for (const QPointer<QWidget>& e : edits) {
      if (!e || !e->isVisible() || !e->isEnabled()) continue;
      const std::string v = mixed ? kHostileValues[Uniform(kHostileValues.size())] : value;
      if (mixed) Record("  \"" + v + "\" into " + Describe(e));
      Touched = e;
      e->setFocus();
      QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
      if (e) QTest::keyClicks(e, QString::fromStdString(v));
      if (e) QTest::keyClick(e, Qt::Key_Tab);
      if (!StillOpen(window)) return true;
    }
    return StartStep(window, where, Uniform(4) == 0);
  }
  // A modal window that has gone from the screen but whose modal run has
  // not returned yet counts as still there: a display delivers the next
  // click after the run returned (unless it came within the same moment).
  static bool Reachable(const QWidget* w) {
    const QWidget* modal = QApplication::activeModalWidget();
    if (!modal) return ShownModals() == 0;
    return modal == w->window() || modal->isAncestorOf(w);
  }
  static bool StillOpen(QWidget* window) {
    for (QWidget* w : TopLevelWindows())
      if (w == window) return w->isVisible() && QApplication::activeModalWidget() == nullptr;
    return false;
  }

  // A press whose widget went before its release (the press closed its
  // window) leaves the button down for the test driver and the
  // application: it is let go on a window that is still there.
  static void ReleaseMouse(Qt::MouseButton button) {
    for (QWidget* w : TopLevelWindows())
      if (w->isVisible() && !qobject_cast<QMenu*>(w)) {
        QTest::mouseRelease(w, button, {}, QPoint(1, 1));
        return;
      }
  }

  // Opens a module window again through the main window's buttons when a
  // step has closed it (closing frees them).
  void ReopenSome() {
    if (!::Windows.KorvexWin) return;
    // A user brings a main window that went from the screen back (from the
    // task bar); the soak would otherwise step through the few windows left.
    if (!::Windows.KorvexWin->isVisible() && !QApplication::activeModalWidget()) {
      Record(layout_ + " the main window shown again");
      ::Windows.KorvexWin->show();
    }
    std::vector<QAbstractButton*> buttons;
    for (QAbstractButton* b : ::Windows.KorvexWin->findChildren<QAbstractButton*>())
      if (Usable(b, ::Windows.KorvexWin) && b->isCheckable() && !b->isChecked()) buttons.push_back(b);
    if (buttons.empty()) return;
    QAbstractButton* b = Pick(buttons);
    Record(layout_ + " reopen " + Describe(b));
    QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
  }

  // The texts and values of every edit as the data left them, so that a
  // user who corrected a window's values can be played (the typed values
  // stay in a window's edits and would refuse its runs from then on).
  void Snapshot() {
    // Edits kept already keep their first values; those of windows made
    // anew are added.
    kept_.erase(std::remove_if(kept_.begin(), kept_.end(), [](const TKept& k) { return !k.Edit; }), kept_.end());
    std::set<const QObject*> known;
    for (const TKept& k : kept_) known.insert(k.Edit.data());
    for (QWidget* w : TopLevelWindows()) {
      for (QLineEdit* e : w->findChildren<QLineEdit*>())
        if (!e->isReadOnly() && !known.count(e)) kept_.push_back({w->objectName().toStdString(), e, e->text(), 0});
      for (QAbstractSpinBox* e : w->findChildren<QAbstractSpinBox*>()) {
        if (known.count(e)) continue;
        if (auto* i = qobject_cast<QSpinBox*>(e)) kept_.push_back({w->objectName().toStdString(), e, {}, double(i->value())});
        if (auto* d = qobject_cast<QDoubleSpinBox*>(e)) kept_.push_back({w->objectName().toStdString(), e, {}, d->value()});
      }
    }
  }
  // The edits of one window back at those values (quietly: the window
  // reads them at its next start, as it reads what a user typed).
  void RestoreSome() {
    std::vector<std::string> windows;
    for (const TKept& k : kept_)
      if (k.Edit && (windows.empty() || windows.back() != k.Window)) windows.push_back(k.Window);
    std::sort(windows.begin(), windows.end());
    windows.erase(std::unique(windows.begin(), windows.end()), windows.end());
    if (windows.empty()) return;
    const std::string window = Pick(windows);
    Record(layout_ + " the edits of " + window + " put back");
    RestoreWindow(window);
  }
  void RestoreWindow(const std::string& window) {
    for (const TKept& k : kept_) {
      if (!k.Edit || k.Window != window) continue;
      const QSignalBlocker quiet(k.Edit);
      if (auto* e = qobject_cast<QLineEdit*>(k.Edit.data())) e->setText(k.Text);
      else if (auto* i = qobject_cast<QSpinBox*>(k.Edit.data())) i->setValue(static_cast<int>(k.Value));
      else if (auto* d = qobject_cast<QDoubleSpinBox*>(k.Edit.data())) d->setValue(k.Value);
    }
  }

  // The control the last step acted on (its window for a menu item).
  QPointer<QWidget> Touched;

private:
  std::string Chosen() const { return detail_ ? picked_ : std::string(); }
  std::string Chosen(const std::string& picked) const { return detail_ ? picked : std::string(); }
  struct TKept {
    std::string Window;
    QPointer<QWidget> Edit;
    QString Text;
    double Value;
  };
  std::vector<TKept> kept_;
  std::mt19937 random_;
  std::string layout_;
  std::string picked_;
  int modalDepth_ = 0;
  bool detail_ = EnvNumber("KORVEX_SOAK_TRACE", 0) >= 2;
};

// A modal window that runs its own event loop outside the facade would hold
// the soak: it is noted and closed (after five seconds of the machine's
// clock: a failure either way). A step that runs on while it lets events
// through (an autoscroll to the end of a line at a huge zoom, a long
// processing run) gets what a user would give it after a while: a press of
// a visible "stop" or "Cancel" button. That while is measured on the soak's
// clock, at the start of an event-loop round, so that the press comes at
// the same point of the step on every run.
class TModalWatch : public QObject {
public:
  explicit TModalWatch(int patienceSeconds) : patienceNs_(patienceSeconds * 1'000'000'000LL) {
    timer_.setInterval(200);
    connect(&timer_, &QTimer::timeout, this, [this] {
      if (!inStep_ || ShownModals() > 0) return;
      if (QWidget* modal = QApplication::activeModalWidget()) {
        if (++ticks_ < 25) return;
        ticks_ = 0;
        Outside.push_back(modal->objectName().toStdString());
        if (auto* d = qobject_cast<QDialog*>(modal))
          d->reject();
        else
          modal->close();
      }
    });
    timer_.start();
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    connect(dispatcher, &QAbstractEventDispatcher::awake, this, [this] { Round(); });
    connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] { Round(); });
  }
  void StepStarts() {
    inStep_ = true;
    ticks_ = 0;
    stepStartNs_ = soakclock::Now();
    nextPressNs_ = patienceNs_;
  }
  void StepEnds() {
    inStep_ = false;
    for (TArmed& a : armed_) a = {};
  }
  std::vector<std::string> Outside;

  // An action to run inside the step's event-loop rounds (a run's progress
  // loop, a modal window's own loop): from the given round on, once a round
  // until it returns true. Slot 0 is a step's, slot 1 a modal window's.
  void Arm(int slot, int rounds, std::function<bool()> action) {
    armed_[slot].Rounds = rounds;
    armed_[slot].Action = action ? std::make_shared<std::function<bool()>>(std::move(action)) : nullptr;
    armed_[slot].Fired = false;
  }
  bool Fired(int slot) const { return armed_[slot].Fired; }

private:
  // A round of the event loop moves the soak's clock on; a step that has
  // run for the patience gets its stops pressed, again after each further
  // wait in case the first press went to another run.
  void Round() {
    soakclock::Advance(soakclock::kRoundNs);
    if (inStep_ && !pressing_)
      for (TArmed& a : armed_) {
        if (!a.Action || a.Running) continue;
        if (a.Rounds > 0) {
          --a.Rounds;
          continue;
        }
        // The action may run event loops of its own (a click that starts
        // a run): it is not entered again from them.
        a.Running = true;
        a.Fired = true;
        // The same action object each round (it counts its own tries),
        // kept while it runs even if it arms its slot anew.
        const std::shared_ptr<std::function<bool()>> action = a.Action;
        const bool done = (*action)();
        a.Running = false;
        if (done && a.Fired) a.Action = nullptr;
      }
    if (!inStep_ || pressing_ || patienceNs_ <= 0 || soakclock::Now() - stepStartNs_ < nextPressNs_) return;
    nextPressNs_ = soakclock::Now() - stepStartNs_ + patienceNs_;
    pressing_ = true;
    PressStop();
    pressing_ = false;
  }
  static bool IsStop(const QAbstractButton* b) {
    const QString t = b->text().remove('&').trimmed().toLower();
    // A symbol's button ("||") says what it does in its hint.
    return t == "stop" || t == "cancel" || t == "break" || t == "abort" ||
           b->toolTip().trimmed().toLower().startsWith("stop");
  }
  static bool IsStop(const QAction* a) {
    const QString t = a->text().remove('&').trimmed().toLower();
    return t == "stop" || t.endsWith("-stop") || t.endsWith(" stop");
  }
  // Every visible stop button (the step may run in any window), else a
  // menu item.
  void PressStop() {
    std::vector<QPointer<QAbstractButton>> stops;
    for (QWidget* w : TopLevelWindows()) {
      if (!w->isVisible()) continue;
      for (QAbstractButton* b : w->findChildren<QAbstractButton*>())
        if (b->isVisibleTo(w) && b->isEnabled() && IsStop(b)) stops.emplace_back(b);
    }
    for (const QPointer<QAbstractButton>& b : stops) {
      if (!b || !b->isVisible() || !b->isEnabled()) continue;
      Record("  a long step: pressed " + b->window()->objectName().toStdString() + " " + b->objectName().toStdString() +
             " \"" + b->text().toStdString() + "\"");
      QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
    }
    if (!stops.empty()) return;
    for (QWidget* w : TopLevelWindows()) {
      if (!w->isVisible()) continue;
      for (QMenuBar* bar : w->findChildren<QMenuBar*>())
        for (QAction* top : bar->actions())
          if (top->menu())
            for (QAction* a : top->menu()->actions())
              if (a->isVisible() && a->isEnabled() && IsStop(a)) {
                Record("  a long step: chose " + w->objectName().toStdString() + " " + a->objectName().toStdString() +
                       " \"" + a->text().toStdString() + "\"");
                a->trigger();
                return;
              }
    }
  }
  struct TArmed {
    int Rounds = 0;
    std::shared_ptr<std::function<bool()>> Action;
    bool Fired = false, Running = false;
  };
  TArmed armed_[2];
  QTimer timer_;
  bool inStep_ = false, pressing_ = false;
  int ticks_ = 0;
  long long patienceNs_, stepStartNs_ = 0, nextPressNs_ = 0;
};

// Qt's own timers of the widgets (a held key's or button's repeat, a list's
// autoscroll, the cursor's blink, the triple-click window, a tool tip's
// pause) run on the machine's clock, so how often they fire inside a long
// step depends on its speed. The soak holds them all. At the end of each
// step those running on the control the step acted on (with its owners and
// its parts), on the focused control, on the application and on the objects
// that had one at the last step's end fire once, in a fixed order: between
// two steps a user waits longer than any of them. The others stay held (a
// press's repeat ends at its release anyway). Timers of no delay (a view's
// deferred layout) fire at the next round of events, as they do anyway; the
// program's own QTimers are left to run.
class TWidgetTimers : public QObject {
public:
  TWidgetTimers() { qApp->installEventFilter(this); }
  ~TWidgetTimers() override { qApp->removeEventFilter(this); }
  TWidgetTimers(const TWidgetTimers&) = delete;
  TWidgetTimers& operator=(const TWidgetTimers&) = delete;

  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() != QEvent::Timer || firing_ || !Held(o)) return false;
    return Interval(o, static_cast<QTimerEvent*>(e)->timerId()) > 0;
  }

  void FireEach(QWidget* touched) {
    std::vector<QObject*> objects{qApp};
    const auto withParts = [&objects](QWidget* w) {
      objects.push_back(w);
      for (QObject* c : w->children())
        if (!c->isWidgetType()) objects.push_back(c);
    };
    for (QWidget* w = touched; w; w = w->isWindow() ? nullptr : w->parentWidget()) withParts(w);
    if (QWidget* focus = QApplication::focusWidget()) withParts(focus);
    for (const QPointer<QObject>& o : carried_)
      if (o) objects.push_back(o);
    std::sort(objects.begin(), objects.end());
    objects.erase(std::unique(objects.begin(), objects.end()), objects.end());
    struct TDue {
      std::string Key;
      QPointer<QObject> Object;
      int Id;
    };
    std::vector<TDue> due;
    for (QObject* o : objects) {
      if (!Held(o)) continue;
      for (const auto& t : QAbstractEventDispatcher::instance()->registeredTimers(o))
        if (t.interval > 0) {
          char id[16];
          std::snprintf(id, sizeof id, "%08d", t.timerId);
          due.push_back({OwnerPath(o) + "@" + std::to_string(t.interval) + "@" + id, o, t.timerId});
        }
    }
    std::sort(due.begin(), due.end(), [](const TDue& a, const TDue& b) { return a.Key < b.Key; });
    carried_.clear();
    firing_ = true;
    for (TDue& d : due)
      if (d.Object && Interval(d.Object, d.Id) > 0) {
        QTimerEvent event(d.Id);
        QCoreApplication::sendEvent(d.Object, &event);
        if (d.Object && Interval(d.Object, d.Id) > 0) carried_.push_back(d.Object);
      }
    firing_ = false;
  }

private:
  static bool Held(const QObject* o) {
    if (o == qApp || o->isWidgetType()) return true;
    return o->parent() && o->parent()->isWidgetType() && !qobject_cast<const QTimer*>(o);
  }
  static int Interval(QObject* o, int id) {
    for (const auto& t : QAbstractEventDispatcher::instance()->registeredTimers(o))
      if (t.timerId == id) return t.interval;
    return -1;
  }
  bool firing_ = false;
  std::vector<QPointer<QObject>> carried_;
};

class Soak : public ::testing::Test {
protected:
  void SetUp() override {
    window2dtest::ResetWindowGlobals();
#ifdef KORVEX_SOAK_DEATH_CALLBACK
    __sanitizer_set_death_callback(&PrintLastSteps);
#endif
  }
  void TearDown() override {
    if (HasFailure()) PrintLastSteps();
    window2dtest::ResetWindowGlobals();
  }
};

// One layout: the walk, a line loaded in the 2D window, then the random
// steps (steps or seconds).
void RunLayout(const char* layout, std::uint32_t seed, int steps, int seconds, TModalWatch& watch,
               THangWatch& hang, TWidgetTimers& timers) {
  SCOPED_TRACE(layout);
  // The folder's name takes the same room on every run (texts that show it
  // are laid out alike): its number has ten digits.
  std::optional<testsupport::ShellEnvironment> made;
  for (int attempt = 0; attempt < 100; ++attempt) {
    made.emplace(layout);
    const std::string name = fs::path(made->Program()).filename().string();
    if (name.size() == std::string("korvex-test-").size() + 10) break;
    made.reset();
  }
  ASSERT_TRUE(made) << "no folder of the soak's name length";
  testsupport::ShellEnvironment& env = *made;
  SoakFolder() = env.Program();
  auto printer = std::make_shared<platform::TPageImagePrinter>(platform::TPageImagePrinter::A4(96, 0));
  platform::SetCurrentPrinter(printer);
  CreateStartupWindows();
  ASSERT_TRUE(Windows.DataAnalysis);
  // The delay loop is calibrated on the soak's clock: a fixed count instead
  // (a short delay is a busy loop that changes nothing but the time).
  SystemRoutines.DelayLoopCount = 100000;
  std::set<std::string> opened;
  testsupport::WalkEveryWindow(env, opened, [] {});
  // A real line in the 2D window: a small profile of known samples.
  Settings.ProjectDirectory = env.Program();
  fs::create_directories(env.File("ROHDATA"));
  testsupport::TSyntheticProfile p;
  p.Folder = env.File("ROHDATA");
  p.Name = "SOAKLINE.DAT";
  p.Traces = 60;
  p.Samples = 128;
  p.Sample = [](int t, int i) { return static_cast<float>(((t * 7 + i * 3) % 41) - 20) * 50.0f; };
  const std::string line = testsupport::WriteSyntheticProfile(p);
  window2dtest::ChooseFiles({line});
  if (Windows.DataAnalysis) {
    Windows.DataAnalysis->show();
    Windows.DataAnalysis->rohdata1->trigger();
  }
  // Data in every module window: their runs refuse at the first check
  // without it.
  for (const std::string& loaded : soakdata::LoadIntoModuleWindows(env)) {
    Record(std::string(layout) + " data: " + loaded);
    std::fprintf(stderr, "soak: %s\n", LastSteps().back().c_str());
  }
  TSoak soak(seed, layout);
  soak.Arm = [&watch](int slot, int rounds, std::function<bool()> action) { watch.Arm(slot, rounds, std::move(action)); };
  soak.Fired = [&watch] { return watch.Fired(0); };
  soak.InstallAnswerer();
  soak.Snapshot();
  // KORVEX_SOAK_TRACE=3 prints every usable widget of every open window
  // where the steps start, 4 after every step as well.
  const int traceLevel = EnvNumber("KORVEX_SOAK_TRACE", 0);
  const auto recordState = [](const std::string& when) {
    for (QWidget* w : TopLevelWindows()) {
      if (!w->isVisible()) continue;
      for (QWidget* c : w->findChildren<QWidget*>())
        if (c->isVisibleTo(w))
          Record("  " + when + " " + w->objectName().toStdString() + " " + Describe(c) + " " + std::to_string(c->x()) +
                 "," + std::to_string(c->y()) + " " + std::to_string(c->width()) + "x" + std::to_string(c->height()) +
                 (c->isEnabled() ? "" : " disabled"));
    }
  };
  if (traceLevel >= 3) recordState("start");
  const long long start = soakclock::RealNs();
  // The slowest steps, printed at the end (what a slow machine must allow).
  std::vector<std::pair<double, std::string>> slowest;
  int taken = 0;
  for (int n = 1;; ++n) {
    if (seconds > 0) {
      if (soakclock::RealNs() - start > seconds * 1'000'000'000LL) break;
    } else if (n > steps) {
      break;
    }
    watch.StepStarts();
    hang.StepStarts();
    const long long stepStart = soakclock::RealNs(), stepClock = soakclock::Now();
    soak.Stepping = true;
    const bool any = soak.Step(n);
    QCoreApplication::processEvents();
    timers.FireEach(soak.Touched);
    // Backups the program hands to a thread of its own to remove are gone
    // before the next step lists a folder.
    platform::FinishBackgroundRemovals();
    QCoreApplication::processEvents();
    if (traceLevel >= 4) recordState("after #" + std::to_string(n));
    if (traceLevel >= 2) {
      // The open windows with their sizes: what the next step chooses from.
      std::string state = "  windows:";
      for (QWidget* w : TopLevelWindows())
        if (w->isVisible())
          state += " " + w->objectName().toStdString() + "=" + std::to_string(w->width()) + "x" +
                   std::to_string(w->height()) + (w->isEnabled() ? "" : "(disabled)");
      Record(state);
    }
    soak.Stepping = false;
    hang.StepEnds();
    watch.StepEnds();
    taken = n;
    const double took = (soakclock::RealNs() - stepStart) / 1e9;
    const double clockTook = (soakclock::Now() - stepClock) / 1e9;
    if (slowest.size() < 5 || took > slowest.back().first) {
      std::lock_guard<std::mutex> hold(StepsLock());
      // The step itself, not the dialogs it answered.
      std::string step;
      for (auto it = LastSteps().rbegin(); it != LastSteps().rend() && step.empty(); ++it)
        if (!it->empty() && (*it)[0] != ' ') step = *it;
      slowest.emplace_back(took, step + " (" + std::to_string(static_cast<long long>(clockTook)) + " s on the soak's clock)");
      std::sort(slowest.begin(), slowest.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
      if (slowest.size() > 5) slowest.pop_back();
    }
    // A popup a step opened (a combo box's list, a context menu) is left as
    // a user would leave it: by clicking elsewhere, which closes it.
    while (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    if (!any || soak.Chance(2)) soak.ReopenSome();
    if (!Windows.KorvexWin) break; // the program has ended
    // A module window made again gets its data again.
    bool reloaded = false;
    for (const std::string& loaded : soakdata::LoadIntoModuleWindows(env, true)) {
      Record(std::string(layout) + " data again: " + loaded);
      reloaded = true;
    }
    if (reloaded) soak.Snapshot();
    // Now and then a user corrects what was typed into a window.
    if (soak.Chance(4)) soak.RestoreSome();
    // The record of shown boxes would grow without end.
    if (Dialogs::Shown().size() > 2000) {
      Dialogs::Reset();
      soak.InstallAnswerer();
    }
    if (::testing::Test::HasFatalFailure()) break;
  }
  const double total = (soakclock::RealNs() - start) / 1e9;
  std::fprintf(stderr, "soak: %s, seed %u: %d steps in %.0f s; the slowest:\n", layout, seed, taken, total);
  for (const auto& [took, step] : slowest) std::fprintf(stderr, "  %6.1f s  %s\n", took, step.c_str());
  // What the steps reached: their kinds, the acts inside runs and modal
  // windows, and the windows they were taken in.
  {
    std::lock_guard<std::mutex> hold(StepsLock());
    std::string summary = "soak: reached:";
    for (const auto& [name, n] : Tally()) summary += "\n  " + name + " " + std::to_string(n);
    std::fprintf(stderr, "%s\n", summary.c_str());
    Tally().clear();
  }
  Dialogs::Reset();
  platform::SetCurrentPrinter(nullptr);
  SoakFolder().clear();
}

// One layout a run, as the program runs one a process (CTest starts each in
// a process of its own, so that no state of the test driver or of Qt from
// one layout's random steps reaches the other's walk).
void SoakLayout(const char* layout, std::uint32_t fixedSeed) {
  const TOutsideListing before = TOutsideListing::Take();
  const std::uint32_t seed = static_cast<std::uint32_t>(EnvNumber("KORVEX_SOAK_SEED", 0));
  const int seconds = EnvNumber("KORVEX_SOAK_SECONDS", 0);
  const int steps = EnvNumber("KORVEX_SOAK_STEPS", 400);
  // A user waits a quarter of a minute before pressing "stop".
  TModalWatch watch(EnvNumber("KORVEX_SOAK_PATIENCE_SECONDS", 15));
  // A step of the small line takes well under a second; a minute and a half
  // under the sanitizers on a loaded machine is a hang.
  THangWatch hang(EnvNumber("KORVEX_SOAK_HANG_SECONDS", 90));
  TWidgetTimers timers;
  soakclock::Start();
  RunLayout(layout, seed != 0 ? seed : fixedSeed, steps, seconds, watch, hang, timers);
  soakclock::Stop();
  EXPECT_TRUE(watch.Outside.empty()) << "modal windows that ran outside the dialog facade: " << watch.Outside.front();
  const TOutsideListing after = TOutsideListing::Take();
  const auto checkout = Changes(before.Checkout, after.Checkout);
  const auto home = Changes(before.Home, after.Home);
  EXPECT_TRUE(checkout.empty()) << "the soak wrote into the checkout: " << checkout.front();
  EXPECT_TRUE(home.empty()) << "the soak wrote into $HOME: " << home.front();
}

TEST_F(Soak, RandomUseOfEveryWindowOfTheCompactLayout) { SoakLayout("Korvex2DLite", 96001); }

TEST_F(Soak, RandomUseOfEveryWindowOfTheFullLayout) { SoakLayout("Korvexw", 96002); }

} // namespace
