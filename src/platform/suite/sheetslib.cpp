// libmorvane_sheets: the spreadsheet files' own libraries behind two entries (sheets.h), in a library
// of its own that a process loads when it first reads or writes a workbook. It uses nothing of the
// platform, so that any program may load it.
#include <freexl.h>
#include <xlsxwriter.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <memory>
#include <orcus/orcus_xlsx.hpp>
#include <orcus/spreadsheet/import_interface.hpp>
#include <orcus/zip_archive.hpp>
#include <orcus/zip_archive_stream.hpp>
#include <pugixml.hpp>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/suite/sheets.h"

namespace suite {

namespace {

namespace ss = orcus::spreadsheet;

// A number cell: its fifteen digits, and its shortest text when that needs more.
SheetCell NumberCell(double v) {
  // The initialisers follow the field order of SheetCell: text, number, held. `held` starts empty
  // and is filled below only when the fifteen digits lose something.
  SheetCell cell{NumberText(v), true, {}};
  // Infinity and NaN have no digits to compare, so their `held` stays empty.
  if (std::isfinite(v)) {
    char buf[40];
    const auto shortest = std::to_chars(buf, buf + sizeof buf, v);
    // Both texts come from std::to_chars, so they match exactly when fifteen digits are enough.
    // The sum 0.1 + 0.2 gives the text 0.3 and the held text 0.30000000000000004.
    if (shortest.ec == std::errc() && std::string_view(buf, static_cast<size_t>(shortest.ptr - buf)) != cell.text)
      cell.held.assign(buf, shortest.ptr);
  }
  return cell;
}

// Stores a cell at a zero-based position, growing the sheet to reach it. On an empty sheet, row 2
// and column 3 make three rows, the first two without cells and the third with four, three of them
// empty. A cell already there is replaced.
void Put(Sheet& sheet, size_t row, size_t col, SheetCell cell) {
  if (sheet.rows.size() <= row) {
    sheet.rows.resize(row + 1);
    // Rows are mostly as wide as the one before.
    if (row > 0) sheet.rows[row].reserve(sheet.rows[row - 1].size());
  }
  auto& cells = sheet.rows[row];
  // Grows only: a cell put further left must not cut off those already stored to its right.
  if (cells.size() <= col) cells.resize(col + 1);
  cells[col] = std::move(cell);
}

// For texts, and for numbers whose text is exact already (whole numbers, 1 and 0), which need no
// held text.
void Put(Sheet& sheet, size_t row, size_t col, std::string text, bool number) {
  Put(sheet, row, col, SheetCell{std::move(text), number, {}});
}

// A file that cannot be read whole: why, for the host to say.
struct Unreadable : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// --- .xlsx: liborcus hands every cell to the sheets of this factory ---------------------------

class Strings : public ss::iface::import_shared_strings {
 public:
  std::vector<std::string> all;
  // Equal strings are not merged here: cells refer to a shared string by its position, and
  // dropping a duplicate would shift every id after it.
  size_t append(std::string_view s) override {
    all.emplace_back(s);
    return all.size() - 1;
  }
  // Unlike append, gives back the id of the first equal string when there is one, found by a
  // search through the whole list.
  size_t add(std::string_view s) override {
    auto it = std::find(all.begin(), all.end(), s);
    return it == all.end() ? append(s) : static_cast<size_t>(it - all.begin());
  }
  // Fonts, weights, sizes and colours are dropped; a formatted string is kept as the joined text
  // of its segments.
  void set_segment_font(size_t) override {}
  void set_segment_bold(bool) override {}
  void set_segment_italic(bool) override {}
  void set_segment_font_name(std::string_view) override {}
  void set_segment_font_size(double) override {}
  void set_segment_font_color(ss::color_elem_t, ss::color_elem_t, ss::color_elem_t, ss::color_elem_t) override {}
  void append_segment(std::string_view s) override { segments_ += s; }
  size_t commit_segments() override {
    // The joined segments take the next id like any plain string. They must be cleared afterwards,
    // or the next formatted string would begin with this one's text.
    const size_t id = append(segments_);
    segments_.clear();
    return id;
  }

 private:
  std::string segments_;
};

// Receives the cells of one sheet and writes them into the book. It finds its sheet by index each
// time, since the vector of sheets may be moved in memory when another sheet is added.
class SheetSink : public ss::iface::import_sheet {
 public:
  SheetSink(std::vector<Sheet>& book, size_t index, const Strings& strings)
      : book_(book), index_(index), strings_(strings) {}
  void set_auto(ss::row_t row, ss::col_t col, std::string_view s) override {
    Set(row, col, std::string(s), false); }
  // The shared strings may come after the sheets: the text is taken when the book is finished.
  void set_string(ss::row_t row, ss::col_t col, ss::string_id_t id) override {
    // Checked here as well as in Set, because the position is also kept in pending_, where a
    // negative one would turn into a huge index.
    if (row < 0 || col < 0) return;
    // An empty text cell is stored first, so that the row and the cell exist when Finish indexes
    // them without a check.
    Set(row, col, std::string(), false);
    pending_.push_back({static_cast<size_t>(row), static_cast<size_t>(col), id});
  }
  // Fills in the texts of the waiting cells. An id beyond the shared strings gives an empty text,
  // and clearing the list makes a second call do nothing.
  void Finish() {
    for (const auto& p : pending_)
      book_[index_].rows[p.row][p.col].text = p.id < strings_.all.size() ? strings_.all[p.id] : std::string();
    pending_.clear();
  }
  void set_value(ss::row_t row, ss::col_t col, double value) override { Set(row, col, NumberCell(value)); }
  // A boolean becomes the number 1 or 0, not a word.
  void set_bool(ss::row_t row, ss::col_t col, bool value) override { Set(row, col, value ? "1" : "0", true); }
  // A date becomes a text, not a number: year 2024, month 3, day 5 give 2024-03-05. The time of
  // day is not kept.
  void set_date_time(ss::row_t row, ss::col_t col, int year, int month, int day, int, int, double) override {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", year, month, day);
    Set(row, col, buf, false);
  }
  void set_format(ss::row_t, ss::col_t, size_t) override {}
  void set_format(ss::row_t, ss::col_t, ss::row_t, ss::col_t, size_t) override {}
  void fill_down_cells(ss::row_t row, ss::col_t col, ss::row_t size) override {
    const SheetCell* source = book_[index_].Cell(row, col);
    if (!source) return;
    // A copy, not the pointer: Set may grow the rows, which would move the cells the pointer leads
    // to.
    const SheetCell copy = *source;
    // Starts one below the source, which keeps its own cell; with row 4 and size 3, rows 5, 6 and
    // 7 are filled.
    for (ss::row_t r = 1; r <= size; ++r) Set(row + r, col, copy);
  }
  // The rows and columns an .xlsx sheet can have. Nothing is allocated for them; Put grows a sheet
  // by the cells that arrive.
  ss::range_size_t get_sheet_size() const override { return {1048576, 16384}; }

 private:
  void Set(ss::row_t row, ss::col_t col, std::string text, bool number) { Set(row, col, SheetCell{std::move(text), number, {}}); }
  // The other setters end here. A negative position is dropped, since cast to size_t it would make
  // Put ask for an enormous sheet.
  void Set(ss::row_t row, ss::col_t col, SheetCell cell) {
    if (row < 0 || col < 0) return;
    Put(book_[index_], static_cast<size_t>(row), static_cast<size_t>(col), std::move(cell));
  }
  struct Pending {
    size_t row, col;
    ss::string_id_t id;
  };
  std::vector<Sheet>& book_;
  size_t index_;
  const Strings& strings_;
  std::vector<Pending> pending_;
};

// Cell addresses as the file writes them ("B7", "$A$1", "A1:C5"), for the dimensions of a sheet.
class A1Resolver : public ss::iface::import_reference_resolver {
 public:
  // Turns a one-based address into zero-based numbers: $B$7 gives row 6 and column 1. Column
  // letters count in base 26 with A as 1, so AA is 1 * 26 + 1 = 27, stored as column 26.
  ss::src_address_t resolve_address(std::string_view text) override {
    ss::src_address_t a{0, 0, 0};
    size_t i = 0;
    long col = 0, row = 0;
    if (i < text.size() && text[i] == '$') ++i;
    for (; i < text.size() && std::isalpha(static_cast<unsigned char>(text[i])); ++i)
      col = col * 26 + (std::toupper(static_cast<unsigned char>(text[i])) - 'A' + 1);
    if (i < text.size() && text[i] == '$') ++i;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) row = row * 10 + (text[i] - '0');
    // Refuses an address without letters, without digits, with row 0, or with anything left over
    // after the digits.
    if (col < 1 || row < 1 || i != text.size()) throw std::invalid_argument("bad cell address");
    a.row = static_cast<ss::row_t>(row - 1);
    a.column = static_cast<ss::col_t>(col - 1);
    return a;
  }
  // A single address without a colon is a range whose first and last cell are the same.
  ss::src_range_t resolve_range(std::string_view text) override {
    const auto colon = text.find(':');
    ss::src_range_t r;
    r.first = resolve_address(text.substr(0, colon));
    r.last = colon == std::string_view::npos ? r.first : resolve_address(text.substr(colon + 1));
    return r;
  }
};

// Owns the shared strings and one sink per sheet, and fills the caller's book, which must outlive
// it because the sinks write into it too.
class Factory : public ss::iface::import_factory {
 public:
  explicit Factory(std::vector<Sheet>& book) : book_(book) {}
  ss::iface::import_shared_strings* get_shared_strings() override { return &strings_; }
  ss::iface::import_reference_resolver* get_reference_resolver(ss::formula_ref_context_t) override {
    return &resolver_;
  }
  ss::iface::import_sheet* append_sheet(ss::sheet_t index, std::string_view name) override {
    if (index < 0) return nullptr;
    // Sheets are placed by their index, not by the order of the calls; any skipped indexes become
    // empty sheets.
    if (book_.size() <= static_cast<size_t>(index)) book_.resize(static_cast<size_t>(index) + 1);
    book_[static_cast<size_t>(index)].name = std::string(name);
    // Keeps sink i matched to sheet i. The sinks are held by pointer, so one already handed to the
    // reader stays where it is while this vector grows.
    while (sinks_.size() < book_.size())
      sinks_.push_back(std::make_unique<SheetSink>(book_, sinks_.size(), strings_));
    return sinks_[static_cast<size_t>(index)].get();
  }
  ss::iface::import_sheet* get_sheet(std::string_view name) override {
    for (size_t i = 0; i < book_.size() && i < sinks_.size(); ++i)
      if (book_[i].name == name) return sinks_[i].get();
    return nullptr;
  }
  ss::iface::import_sheet* get_sheet(ss::sheet_t index) override {
    return index >= 0 && static_cast<size_t>(index) < sinks_.size() ? sinks_[static_cast<size_t>(index)].get()
                                                                     : nullptr;
  }
  // The shared strings must be complete by now, because this is where the waiting cells take their
  // texts.
  void finalize() override {
    for (auto& sink : sinks_) sink->Finish();
  }

 private:
  std::vector<Sheet>& book_;
  Strings strings_;
  A1Resolver resolver_;
  std::vector<std::unique_ptr<SheetSink>> sinks_;
};

// An element's or attribute's name without its namespace prefix.
std::string_view LocalName(const char* name) {
  std::string_view n(name);
  const auto colon = n.find(':');
  return colon == std::string_view::npos ? n : n.substr(colon + 1);
}

// The first child element of that name, whatever its prefix. When there is none the result is an
// empty node, which pugixml lets callers search further, so chained calls need no checks between
// them.
pugi::xml_node Child(pugi::xml_node parent, std::string_view local) {
  for (pugi::xml_node n : parent.children())
    if (n.type() == pugi::node_element && LocalName(n.name()) == local) return n;
  return {};
}

// A cell's text held inside it: its <t>, or the <t> of each run (phonetic runs left out).
std::string InlineText(pugi::xml_node is) {
  std::string text;
  for (pugi::xml_node n : is.children()) {
    if (n.type() != pugi::node_element) continue;
    if (LocalName(n.name()) == "t") text += n.text().get();
    else if (LocalName(n.name()) == "r") text += Child(n, "t").text().get();
  }
  return text;
}

// "B7" as a zero-based row and column; false when it is no cell address.
bool CellAddress(std::string_view a, size_t& row, size_t& col) {
  // Stricter than A1Resolver in taking no $ signs, and it reports failure by its result instead of
  // throwing. `row` and `col` are left untouched on failure.
  size_t i = 0, c = 0, r = 0;
  for (; i < a.size() && std::isalpha(static_cast<unsigned char>(a[i])); ++i)
    c = c * 26 + static_cast<size_t>(std::toupper(static_cast<unsigned char>(a[i])) - 'A' + 1);
  // Where the letters end: 0 means there were none, and the full length means no digits follow.
  const size_t digits = i;
  for (; i < a.size() && std::isdigit(static_cast<unsigned char>(a[i])); ++i) r = r * 10 + static_cast<size_t>(a[i] - '0');
  if (c == 0 || r == 0 || digits == 0 || i != a.size() || digits == a.size()) return false;
  row = r - 1;
  col = c - 1;
  return true;
}

// liborcus 0.17 passes over the cells whose text is written inside them (t="inlineStr", as
// streaming writers save a sheet): their texts are read here from each sheet's own XML, found
// through the workbook and its relationships as the sheets were numbered.
void ReadInlineStrings(const std::string& path, std::vector<Sheet>& book) {
  orcus::zip_archive_stream_fd stream(path.c_str());
  orcus::zip_archive zip(&stream);
  zip.load();
  // One buffer serves each part in turn. load_buffer parses a copy of its own, so `workbook` and
  // `rels` stay valid when later parts are read into it.
  std::vector<unsigned char> bytes;
  auto document = [&](const std::string& entry, pugi::xml_document& doc) {
    return zip.read_file_entry(entry, bytes) && doc.load_buffer(bytes.data(), bytes.size());
  };
  pugi::xml_document workbook, rels;
  // Without these two parts no sheet can be matched to its XML, so the book stays as liborcus
  // filled it.
  if (!document("xl/workbook.xml", workbook) || !document("xl/_rels/workbook.xml.rels", rels)) return;
  std::map<std::string, std::string> targets;  // relationship id -> part
  for (pugi::xml_node r : Child(rels, "Relationships").children()) {
    const std::string target = r.attribute("Target").value();
    // A target starting with a slash counts from the root of the archive, any other from xl/:
    // worksheets/sheet1.xml becomes xl/worksheets/sheet1.xml.
    targets[r.attribute("Id").value()] = target.rfind('/', 0) == 0 ? target.substr(1) : "xl/" + target;
  }
  size_t index = 0;
  for (pugi::xml_node sheet : Child(Child(workbook, "workbook"), "sheets").children()) {
    if (sheet.type() != pugi::node_element || LocalName(sheet.name()) != "sheet") continue;
    // Counted before any sheet is skipped below, so that a skipped one does not shift the sheets
    // after it onto the wrong entries of `book`.
    const size_t at = index++;
    std::string id;
    for (pugi::xml_attribute a : sheet.attributes())
      if (LocalName(a.name()) == "id") id = a.value();
    const auto part = targets.find(id);
    if (at >= book.size() || part == targets.end() || !zip.read_file_entry(part->second, bytes)) continue;
    static const std::string_view mark = "inlineStr";
    // A plain byte search spares parsing a sheet that has no such cells.
    if (std::search(bytes.begin(), bytes.end(), mark.begin(), mark.end()) == bytes.end()) continue;
    pugi::xml_document xml;
    if (!xml.load_buffer(bytes.data(), bytes.size())) throw std::runtime_error("sheet " + part->second + " is no XML");
    size_t row = 0;
    for (pugi::xml_node r : Child(Child(xml, "worksheet"), "sheetData").children()) {
      if (r.type() != pugi::node_element || LocalName(r.name()) != "row") continue;
      const long number = r.attribute("r").as_llong(0);
      // A row that states its number is placed by it (5 becomes 4); one that does not follows the
      // row before, through the increment at the end of the loop.
      row = number > 0 ? static_cast<size_t>(number - 1) : row;
      size_t col = 0;
      for (pugi::xml_node c : r.children()) {
        if (c.type() != pugi::node_element || LocalName(c.name()) != "c") continue;
        // A cell without an address takes the column after the previous cell; CellAddress
        // overwrites both values when there is one.
        size_t cellRow = row, cellCol = col;
        if (const char* ref = c.attribute("r").value(); *ref && !CellAddress(ref, cellRow, cellCol))
          throw std::runtime_error(std::string("bad cell address ") + ref);
        // Advanced for cells of every type, not just inline ones: after C3, a cell without an
        // address falls in column 3, which is D.
        col = cellCol + 1;
        if (std::string_view(c.attribute("t").value()) == "inlineStr")
          Put(book[at], cellRow, cellCol, InlineText(Child(c, "is")), false);
      }
      ++row;
    }
  }
}

std::vector<Sheet> ReadXlsx(const std::string& path) {
  std::vector<Sheet> book;
  Factory factory(book);
  orcus::orcus_xlsx reader(&factory);
  reader.read_file(path);
  // Runs after liborcus, because it fills only sheets the book already has.
  ReadInlineStrings(path, book);
  return book;
}

// --- .xls: libfreexl reads the cells of each worksheet ----------------------------------------

std::vector<Sheet> ReadXls(const std::string& path) {
  const void* handle = nullptr;
  if (freexl_open(path.c_str(), &handle) != FREEXL_OK) {
    // A failed open may still have set the handle, which then has to be closed.
    if (handle) freexl_close(handle);
    throw Unreadable("xls");
  }
  std::vector<Sheet> book;
  bool ok = true;
  unsigned int count = 0;
  // Once a call clears `ok`, the loops below stop, the handle is closed and the function throws,
  // so a partly read book is not returned.
  ok = freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &count) == FREEXL_OK;
  for (unsigned short s = 0; ok && s < count; ++s) {
    Sheet sheet;
    const char* name = nullptr;
    // A sheet whose name cannot be read keeps an empty one; this does not fail the file.
    if (freexl_get_worksheet_name(handle, s, &name) == FREEXL_OK && name) sheet.name = name;
    unsigned int rows = 0;
    unsigned short cols = 0;
    // The sheet must be selected first: libfreexl gives dimensions and cell values for the active
    // worksheet.
    ok = freexl_select_active_worksheet(handle, s) == FREEXL_OK &&
         freexl_worksheet_dimensions(handle, &rows, &cols) == FREEXL_OK;
    for (unsigned int r = 0; ok && r < rows; ++r)
      for (unsigned short c = 0; ok && c < cols; ++c) {
        FreeXL_CellValue v;
        if (freexl_get_cell_value(handle, r, c, &v) != FREEXL_OK) {
          ok = false;
          break;
        }
        switch (v.type) {
          case FREEXL_CELL_INT:
            Put(sheet, r, c, std::to_string(v.value.int_value), true);
            break;
          case FREEXL_CELL_DOUBLE:
            Put(sheet, r, c, NumberCell(v.value.double_value));
            break;
          case FREEXL_CELL_TEXT:
          case FREEXL_CELL_SST_TEXT:
          case FREEXL_CELL_DATE:
          case FREEXL_CELL_DATETIME:
          case FREEXL_CELL_TIME:
            // libfreexl hands dates and times over as texts. They are copied here, since the
            // library's own text does not outlive the handle.
            Put(sheet, r, c, v.value.text_value ? v.value.text_value : "", false);
            break;
          default:
            // Nothing is stored for an empty cell. A later cell in the row fills the gap through
            // Put, and a row ends at its last stored cell.
            break;
        }
      }
    book.push_back(std::move(sheet));
  }
  freexl_close(handle);
  if (!ok) throw Unreadable("xls");
  return book;
}

// --- .xlsx written by libxlsxwriter ----------------------------------------------------------

int WriteXlsx(const char* path, const std::string& sheetName, const std::vector<std::vector<BookCell>>& rows,
              const std::vector<double>& widths, int frozenRows) {
  // Cleared so that an error left by earlier work is not reported as this one's; EIO stands in
  // when the library sets none.
  errno = 0;
  lxw_workbook* book = workbook_new(path);
  if (!book) return errno ? errno : EIO;
  lxw_worksheet* sheet = workbook_add_worksheet(book, sheetName.empty() ? nullptr : sheetName.c_str());
  // A name the library refuses, such as one too long, falls back to its default sheet name.
  if (!sheet) sheet = workbook_add_worksheet(book, nullptr);
  lxw_format* bold = workbook_add_format(book);
  format_set_bold(bold);
  // One format per distinct format text, shared by all cells that use it. The formats belong to
  // the workbook and are freed with it.
  std::map<std::string, lxw_format*> numberFormats;
  for (size_t r = 0; r < rows.size(); ++r) {
    for (size_t c = 0; c < rows[r].size(); ++c) {
      const BookCell& cell = rows[r][c];
      const auto row = static_cast<lxw_row_t>(r);
      const auto col = static_cast<lxw_col_t>(c);
      // A number cell is written from `value` and its text is ignored; an empty text writes no
      // cell.
      if (cell.number) {
        // A reference into the map: a new entry starts as null, which marks the first use, and the
        // assignment below stores the format for later cells.
        lxw_format*& f = numberFormats[cell.format];
        if (!f) {
          f = workbook_add_format(book);
          format_set_num_format(f, cell.format.c_str());
        }
        worksheet_write_number(sheet, row, col, cell.value, f);
      } else if (!cell.text.empty()) {
        worksheet_write_string(sheet, row, col, cell.text.c_str(), cell.bold ? bold : nullptr);
      }
    }
  }
  for (size_t c = 0; c < widths.size(); ++c)
    worksheet_set_column(sheet, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c), widths[c], nullptr);
  if (frozenRows > 0) worksheet_freeze_panes(sheet, static_cast<lxw_row_t>(frozenRows), 0);
  // The file is put together and written on closing, so errno is cleared again just before it.
  // Closing also frees the workbook, whether or not it succeeds.
  errno = 0;
  if (workbook_close(book) != LXW_NO_ERROR) return errno ? errno : EIO;
  return 0;
}

}  // namespace

}  // namespace suite

// Nothing thrown leaves an entry: a failure is its result.
extern "C" int morvane_sheets_read(const char* path, int xlsx, void* book, void* why) {
  // The casts are unchecked: the caller must pass exactly the types that sheets.h names for this
  // entry.
  auto& sheets = *static_cast<std::vector<suite::Sheet>*>(book);
  auto& reason = *static_cast<std::string*>(why);
  try {
    // Assigned only after the whole file has been read, so a failure leaves the caller's book as
    // it was.
    sheets = xlsx ? suite::ReadXlsx(path) : suite::ReadXls(path);
    return 0;
  } catch (const std::exception& e) {
    reason = e.what();
  } catch (...) {
    reason = "unknown failure";
  }
  return 1;
}

extern "C" int morvane_sheets_write(const char* path, const void* sheetName, const void* rows, const void* widths,
                                    int frozenRows) {
  // An exception must not cross the C interface: running out of memory becomes ENOMEM, anything
  // else EIO.
  try {
    return suite::WriteXlsx(path, *static_cast<const std::string*>(sheetName),
                            *static_cast<const std::vector<std::vector<suite::BookCell>>*>(rows),
                            *static_cast<const std::vector<double>*>(widths), frozenRows);
  } catch (const std::bad_alloc&) {
    return ENOMEM;
  } catch (...) {
    return EIO;
  }
}
