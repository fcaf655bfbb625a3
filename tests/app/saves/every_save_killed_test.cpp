// The table of every save killed at each of its writes (killed_saves.hpp): one
// test a save, run over the rows of every part of the program.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>

#include "app/maint/maintenance.hpp"
#include "killed_saves.hpp"
#include "support/fault_injection.hpp"
#include "support/key_scripts.hpp"

namespace app::test::saves {
namespace {

using test_support::FileOp;

bool at(const Shot& shot, const KeyWait& wait) {
  return wait.row == 0 ? shot.prompt().starts_with(wait.prompt) : shot.row(wait.row).find(wait.prompt) != std::string::npos;
}

// Of the shots of one run: the key wait a save follows, and the one where it
// has ended.
class SaveWatch {
 public:
  explicit SaveWatch(const SaveCase& c) : c_(c), save_(c.save), started_(c.at_start) {}
  // The save follows `save` instead of the case's.
  void follow(const KeyWait& save) { save_ = save; }
  // True at the key wait after which the save writes.
  bool starts(const Shot& shot) {
    if (started_ || !at(shot, save_) || ++seen_ < save_.nth) return false;
    started_ = true;
    return true;
  }
  // True at the key wait where the started save has ended.
  bool ends(const Shot& shot) {
    if (!started_ || ended_) return false;
    if (c_.saved && (!at(shot, *c_.saved) || ++seen_end_ < c_.saved->nth)) return false;
    ended_ = true;
    return true;
  }
  // True when the program ended with the save started and not yet ended: a
  // save that ends with the program has ended there.
  bool ends_with_program() {
    if (!started_ || ended_) return false;
    ended_ = true;
    return true;
  }
  bool ended() const { return ended_; }

 private:
  const SaveCase& c_;
  KeyWait save_;
  int seen_ = 0, seen_end_ = 0;
  bool started_ = false, ended_ = false;
};

bool main_menu(const Shot& shot) {
  return shot.row(3).find("MENU DE QUIRMEDA") != std::string::npos && shot.prompt().starts_with("¿ OPCION ?");
}

// The title screen's key wait (the window of repairs, which asks the same, is told first).
bool title_wait(const Shot& shot) { return shot.prompt().starts_with("Pulse cualquier tecla para continuar"); }

// The keys of a case as typed from the program's start.
std::string from_start(const SaveCase& c) { return (c.from_title ? "" : test_support::keys::kTitleToMainMenu) + c.keys; }

// QUIRMEDA_TRACE=1 prints the screen of every key wait of the runs.
bool tracing() {
  const char* t = std::getenv("QUIRMEDA_TRACE");
  return t != nullptr && *t != '\0' && *t != '0';
}

class EverySaveKilled : public WholeProgramFixture, public testing::WithParamInterface<SaveCase> {
 protected:
  void SetUp() override {
    WholeProgramFixture::SetUp();
    GetParam().build(dir.path());
  }

  // The whole program on a new station, from its title screen, with `keys`
  // typed and `hook` seeing each key wait; the run ends when the keys do.
  void program(const std::string& keys, const std::function<void(Station&, const Shot&)>& hook) {
    Station& st = station();
    try {
      run(st, keys, [&] { return app::run_program(st.s, &detail_); }, [&](const Shot& shot) {
        if (tracing()) {
          std::cerr << "---- key wait\n";
          for (int r = 0; r < 25; ++r) std::cerr << shot.row(r) << "|\n";
        }
        hook(st, shot);
      });
    } catch (const con::ScriptEnded&) {
    }
  }

  // The calls a kill comes before, by kind, with their words in the messages
  // and the test's properties.
  struct Kind {
    FileOp op;
    const char* what;
    const char* counted;
  };
  static constexpr std::array<Kind, 4> kKinds{{{FileOp::write, "write", "writes"},
                                                {FileOp::unlink, "erasure", "erasures"},
                                                {FileOp::rename, "rename", "renames"},
                                                {FileOp::link, "link", "links"}}};

  struct Counted {
    std::array<int, kKinds.size()> calls{};
    Images before, after;
  };
  // The save run whole: its calls of each kind and the folder before and after.
  Counted count() {
    const SaveCase& c = GetParam();
    Counted out;
    SaveWatch watch(c);
    std::optional<test_support::FaultInjector> counter;
    const auto ended = [&] {
      for (std::size_t k = 0; k < kKinds.size(); ++k) out.calls[k] = counter->calls(kKinds[k].op);
      counter.reset();
      out.after = take_images(dir.path());
    };
    if (c.at_start) {
      out.before = take_images(dir.path());
      counter.emplace(test_support::Fault{.op = FileOp::write, .nth = 0});
    }
    program(from_start(c), [&](Station&, const Shot& shot) {
      if (watch.ends(shot)) {
        ended();
      } else if (watch.starts(shot)) {
        if (c.meanwhile) c.meanwhile(dir.path());
        out.before = take_images(dir.path());
        counter.emplace(test_support::Fault{.op = FileOp::write, .nth = 0});
      }
    });
    if (watch.ends_with_program()) ended();
    EXPECT_TRUE(watch.ended()) << "the save reaches its end";
    return out;
  }

  // The save killed before its call `nth` of `op`, in a child.
  void kill(FileOp op, int nth) {
    const SaveCase& c = GetParam();
    const test_support::ChildEnd end = test_support::run_in_child([&] {
      SaveWatch watch(c);
      std::optional<test_support::FaultInjector> killer;
      if (c.at_start) killer.emplace(test_support::Fault{.op = op, .nth = nth, .crash = true});
      program(from_start(c), [&](Station&, const Shot& shot) {
        if (!watch.starts(shot)) return;
        if (c.meanwhile) c.meanwhile(dir.path());
        killer.emplace(test_support::Fault{.op = op, .nth = nth, .crash = true});
      });
    });
    ASSERT_TRUE(end.killed()) << "the save has that call";
  }

  // The program started again after a kill: the repairs told, the title, the
  // folder taken at the main menu (or at the title, for a case typed there),
  // the families freed, then the save typed again and the folder taken where
  // it has ended; `expected`, the folder of the first save as that typing must
  // leave it.
  void start_again(Images& now, std::optional<Images>& again, Images& expected) {
    const SaveCase& c = GetParam();
    SaveWatch watch(c);
    bool started = false;
    const auto type_again = [&](Station& st) {
      const SaveCase::Typing typing =
          c.at_start ? SaveCase::Typing{} : c.again ? c.again(now) : SaveCase::Typing{c.keys, c.save};
      if (typing.ends_as) typing.ends_as(expected);
      if (typing.keys.empty()) {
        again = now;  // nothing left to save
        return;
      }
      watch.follow(typing.save);
      st.type(typing.keys);
    };
    program("", [&](Station& st, const Shot& shot) {
      if (shot.at(6, 25, static_cast<int>(kRepairWindowTitle.size())) == kRepairWindowTitle) {
        st.type("{Enter}");  // the repairs told
        return;
      }
      if (!started) {
        if (c.from_title && title_wait(shot)) {
          started = true;
          now = take_images(dir.path());
          type_again(st);
          if (!again) watch.starts(shot);
          return;
        }
        if (!main_menu(shot)) {
          st.type(test_support::keys::kTitleToMainMenu);
          return;
        }
        started = true;
        now = take_images(dir.path());
        // The families freed as option 5.1 frees them after a station died,
        // without its index rebuild: the save typed again meets the indexes
        // as the start left them.
        if (!c.no_freeing) maint::free_every_family(st.s);
        type_again(st);
        return;
      }
      if (watch.ends(shot)) {
        again = take_images(dir.path());
      } else {
        watch.starts(shot);
      }
    });
    if (watch.ends_with_program()) again = take_images(dir.path());
  }

  static void report(const Faults& faults) {
    for (std::size_t i = 0; i < faults.size() && i < 6; ++i) ADD_FAILURE() << faults[i];
    if (faults.size() > 6) ADD_FAILURE() << "and " << faults.size() - 6 << " more";
  }

  // Every call of `kind` of the save counted in `whole` killed in turn, from
  // the folder `built`.
  void kill_at_each(const Counted& whole, std::size_t kind, const FolderCopy& built) {
    const SaveCase& c = GetParam();
    const Kind& k = kKinds[kind];
    const int calls = whole.calls[kind];
    for (int n = 1; n <= calls; ++n) {
      SCOPED_TRACE(testing::Message() << c.name << ", killed before " << k.what << " " << n << " of " << calls);
      put_folder_back(dir.path(), built);
      ASSERT_NO_FATAL_FAILURE(kill(k.op, n));
      // Another station, running since before the kill, acts on what it left.
      if (c.after_kill) c.after_kill(dir.path());
      Images now;
      std::optional<Images> again;
      Images expected = whole.after;
      start_again(now, again, expected);
      report(killed_faults(c, whole.before, whole.after, now));
      ASSERT_TRUE(again) << "the save typed again reaches its end";
      report(whole_faults(c, whole.before, expected, *again));
      if (HasFailure()) return;
    }
  }
};

TEST_P(EverySaveKilled, LeavesEachRecordAsBeforeOrAfterAndSavesAgainWhole) {
  const FolderCopy built = copy_folder(dir.path());
  const Counted whole = count();
  for (std::size_t k = 0; k < kKinds.size(); ++k) RecordProperty(kKinds[k].counted, whole.calls[k]);
  ASSERT_GT(whole.calls[0], 0) << "the save writes";
  report(saved_faults(GetParam(), whole.before, whole.after));
  for (std::size_t k = 0; k < kKinds.size() && !HasFailure(); ++k) kill_at_each(whole, k, built);
  put_folder_back(dir.path(), built);
}

INSTANTIATE_TEST_SUITE_P(EverySave, EverySaveKilled, testing::ValuesIn(every_save()),
                         [](const testing::TestParamInfo<SaveCase>& row) { return row.param.name; });

}  // namespace
}  // namespace app::test::saves
