// The error policy at work: the fault of an exception described (its file and
// the office's words for it, and whether the tables can still be trusted), the
// screen's state, the family's reservation and the locks released, and
// run_guarded, which does both around a main-menu option.
#include "app/shell/error_policy.hpp"

#include <algorithm>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "app/shell/family_records.hpp"
#include "app/shell/messages.hpp"
#include "app/shell/toolkit.hpp"
#include "console/edit_picture.hpp"
#include "console/scripted_backend.hpp"
#include "xbase/dbf/dbf_error.hpp"
#include "xbase/mem/mem_vars.hpp"
#include "xbase/ntx/ntx_error.hpp"
#include "xbase/num/date_format.hpp"
#include "xbase/num/strings.hpp"

namespace app {

using namespace xb::cp850::literals;

namespace {

bool name_char(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
         c == '$' || c == '~';
}

// A file's name given bare ("LISTA15.DBF: the header counts ..."): the first word
// made of a name holding a letter, a point and an extension of one to three
// letters or digits; empty when there is none.
std::string bare_file_name(const std::string& message) {
  std::size_t at = 0;
  while (at < message.size()) {
    std::size_t end = at;
    while (end < message.size() && message[end] != ' ') ++end;
    std::string_view word(message.data() + at, end - at);
    while (!word.empty() && (word.back() == ':' || word.back() == ',' || word.back() == ')' || word.back() == ';'))
      word.remove_suffix(1);
    const std::size_t dot = word.rfind('.');
    if (dot != std::string_view::npos && dot > 0 && word.size() - dot - 1 >= 1 && word.size() - dot - 1 <= 3) {
      const std::string_view name = word.substr(0, dot);
      const std::string_view ext = word.substr(dot + 1);
      const auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
      const auto ext_char = [&](char c) { return letter(c) || (c >= '0' && c <= '9'); };
      if (std::any_of(name.begin(), name.end(), letter) && std::all_of(name.begin(), name.end(), name_char) &&
          std::all_of(ext.begin(), ext.end(), ext_char))
        return std::string(word);
    }
    at = end + 1;
  }
  return {};
}

std::string base_name(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::string file_in_message(const std::string& message) {
  // The runtime writes "<what> <path>: <the system's words>"; the system's words
  // may hold a "/" too ("Input/output error"), the path may hold blanks. The
  // file is what follows the last "/" before the first ": " after the path. A
  // message without a path may name the file bare.
  const std::size_t first = message.find('/');
  if (first == std::string::npos) return bare_file_name(message);
  std::size_t end = message.find(": ", first);
  if (end == std::string::npos) {
    end = message.find(' ', message.rfind('/'));
    if (end == std::string::npos) end = message.size();
  }
  const std::size_t last = message.rfind('/', end - 1);
  std::string name = message.substr(last + 1, end - last - 1);
  while (!name.empty() && (name.back() == ':' || name.back() == ',' || name.back() == ')' || name.back() == ' '))
    name.pop_back();
  return name;
}

ScreenFault describe_fault(const std::exception& e) {
  ScreenFault f;
  f.detail = e.what();
  f.file = file_in_message(f.detail);
  int sys = 0;
  if (const auto* d = dynamic_cast<const xb::DbfError*>(&e)) {
    sys = d->sys_error();
    if (!d->file().empty()) f.file = base_name(d->file());
    switch (d->code()) {
      case xb::DbfErrc::corrupt:
        f.fault = xb::cp850::text("FICHERO DAÑADO"_cp850);
        f.trusted = false;
        break;
      case xb::DbfErrc::read_only:
        f.fault = "SOLO DE LECTURA";
        break;
      case xb::DbfErrc::cut_short:
        // Nothing was written: the table stands as the start found it.
        f.fault = std::string(msg::kNoAdmiteAltas);
        break;
      case xb::DbfErrc::not_found:
        f.fault = "NO EXISTE";
        f.trusted = false;
        break;
      case xb::DbfErrc::overflow:
        f.fault = "VALOR DEMASIADO GRANDE";
        break;
      default:
        break;
    }
  } else if (const auto* n = dynamic_cast<const xb::NtxError*>(&e)) {
    sys = n->sys_error();
    // An index whose update failed or that turned out damaged is rebuilt by the
    // next start, not used any further now.
    if (n->kind() == xb::NtxError::Kind::io || n->kind() == xb::NtxError::Kind::needs_rebuild) f.trusted = false;
    if (n->kind() == xb::NtxError::Kind::needs_rebuild) f.fault = xb::cp850::text("ÍNDICE DAÑADO"_cp850);
  } else if (const auto* m = dynamic_cast<const xb::MemError*>(&e)) {
    sys = m->sys_error();
  } else if (const auto* fs = dynamic_cast<const std::filesystem::filesystem_error*>(&e)) {
    sys = fs->code().value();
    if (!fs->path1().empty()) f.file = fs->path1().filename().string();
  } else if (const auto* se = dynamic_cast<const std::system_error*>(&e)) {
    sys = se->code().value();
  }
  if (f.fault.empty()) f.fault = msg::fault_words(sys);
  if (f.fault.empty()) f.fault = "ERROR INTERNO";
  return f;
}

std::string fault_message(const std::exception& e) {
  const ScreenFault f = describe_fault(e);
  return msg::error_in_file(f.file, f.fault);
}

void show_fault(Session& s, const std::exception& e) { show_message(s, fault_message(e)); }

bool release_after_fault(Session& s) noexcept {
  bool released = true;
  try {
    s.console.unbind_all();
    while (s.A_VENTANA.depth() > 0) F_CIERCUAD(s);
    s.editor.clear_gets();
    s.editor.set_date_style(xb::DateStyle::kDdMmYy);
    s.editor.set_confirm(s.MMEMCONFIR == "+");
    s.areas.set_deleted_hidden(true);
    s.areas.discard_pending();
  } catch (...) {
    released = false;
  }
  // The family this workstation reserved (MREGISLIS is set only once the
  // reservation is ours) is freed again.
  if (s.MREGISLIS > 0) {
    try {
      xb::WorkArea& a = family_record(s);
      if (a.lock_record()) {
        if (a.text("CARACTER") == "R ") a.set_text("CARACTER", "  ");
        a.flush();
      } else {
        released = false;
      }
    } catch (...) {
      released = false;
      try {
        s.areas.discard_pending();
      } catch (...) {  // NOLINT(bugprone-empty-catch): the run ends anyway
      }
    }
  }
  try {
    s.areas.unlock_all();
  } catch (...) {
    released = false;
  }
  s.MNUMERO = 0;
  s.MREGISLIS = 0;
  s.MREGIS = 0;
  s.MNOMBRE = std::string(35, ' ');
  s.MMENUDECLA = " ";
  s.MMENSAJE.clear();
  return released;
}

void run_guarded(Session& s, const std::function<void()>& screen) {
  try {
    screen();
  } catch (const con::QuitProgram&) {
    throw;
  } catch (const con::ScriptEnded&) {
    throw;
  } catch (const ProgramAbort&) {
    throw;
  } catch (const std::exception& e) {
    const ScreenFault f = describe_fault(e);
    const bool released = release_after_fault(s);
    show_message(s, msg::error_in_file(f.file, f.fault));
    if (!f.trusted || !released) throw ProgramAbort(f.detail);
  }
}

}  // namespace app
