// LineReader: the buffered line input every inbound file is read with.
//
// An inbound file (news batch, mail file) is a stream of lines, each ended by
// a line feed (10); a line holds no line feed.  The reader fetches the file in
// large blocks and hands the lines out one at a time.  A carriage return
// before the line feed is an ordinary byte of the line unless `kill_cr` is
// set, in which case one carriage return at the end of each line is removed
// (and counted in `dropped_crs`, so that a caller can tell the bytes the
// file held).
//
// The status tells the caller whether more lines follow:
//   1  the file is open and more lines may follow;
//   0  the file is exhausted and closed.  The line returned together with
//      status 0 is the file's last line: a final line without a line feed is
//      returned, and a file whose last byte is a line feed ends with its last
//      real line, never with an extra empty line.  A zero-byte file gives
//      status 0 at the opening call and no line at all.
//
// The lines returned, and the status that comes with each, do not depend on
// the buffer size: `buffer_size` (the INBUFFER setting) is the smallest block
// fetched from the file, but the reader fetches at least `min_block` bytes at
// a time.  Lines of any length work; a line whose line feed lies in a later
// block is assembled in the carry.
//
// Three forms of the reading call exist:
//   * ReadLine gives the line as a view with no copy when it lies inside one
//     block;
//   * ReadPiece gives a line in pieces of bounded size, never assembling it;
//     the article reader's form, so that no inbound line is held whole;
//   * LineInput keeps the classic three-argument shape (reader, line text,
//     status), where the status selects opening, reading or the guard.
#ifndef COMMON_LINE_READER_H_
#define COMMON_LINE_READER_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/host.h"

namespace gw {

// Bytes fetched from the file per read unless the buffer size is larger.
inline constexpr size_t kReadBlockSize = 256 * 1024;

// One reader's state, from the opening call until the file is exhausted.
// Holds an open host::File: it must not be moved or copied while open.
struct LineReader {
  host::File file;
  int64_t length = 0;    // file length, taken when the file is opened
  int64_t position = 0;  // bytes read from the file so far
  int buffer_size = 0;   // as given to the opening call
  // Smallest block fetched per read; the block is the larger of this and
  // buffer_size.  Tests set 0 so that blocks are exactly buffer_size bytes.
  size_t min_block = kReadBlockSize;
  std::vector<char> buffer;  // the block read last (buffer.size() = capacity)
  size_t used = 0;           // bytes of the block that hold file data
  size_t next = 0;           // offset in the block of the first byte not
                             // yet returned (0-based)
  std::string carry;         // start of a line whose line feed lies later
  std::string line;          // assembled line handed out by ReadLine
  int status = 0;            // 1 more may follow, 0 exhausted and closed
  bool kill_cr = false;      // one CR at the end of each line is removed
  bool pending_cr = false;   // ReadPiece: a carriage return held back at the
                             // end of a block (kill_cr), not yet handed out
  int64_t dropped_crs = 0;   // carriage returns kill_cr removed since the
                             // file was opened
  std::vector<char> ahead;   // CountCrLfAhead's block
};

// Opening call.  Opens `path` for binary reading, notes its length, empties
// the carry and reads the first block; r->status is then 1, or 0 when the
// file is empty (it is closed again at once).  `buffer_size` must be greater
// than 1.  Returns false with *err set (53, 76, ... ; 62 or 57 when the first
// block cannot be read) when the file cannot be opened or read; the reader is
// then closed with status 0.  r->kill_cr and r->min_block are kept.
bool OpenLineReader(LineReader* r, std::string_view path, int buffer_size,
                    int* err);

// Reading call, fast form.  Requires r->status == 1.  On success *line is the
// next line and r->status is 1, or 0 when it was the last line (the file has
// then been closed).  The view stays valid until the next call on the reader,
// and the byte right after it in memory is always a line feed, so
// line.data() .. line.size() + 1 may be written out as the line with its line
// feed.  Returns false with *err set when a block cannot be read (62 when the
// file turned out shorter than its noted length).
//
// Called with r->status 0 or less it writes an empty console line and
// "Internal Error in subprogram LINPUT!" and returns true without changing
// *line or the reader.
bool ReadLine(LineReader* r, std::string_view* line, int* err);

// Bounded reading call: hands out the next piece of the current line, at
// most `max` bytes (at least 2 are asked for), without assembling the line,
// so lines of any length are read in bounded memory.  *line_end is set when
// the piece ends its line: the line feed, if any, has been consumed and is
// not part of the piece (with kill_cr, neither is one carriage return right
// before it), and the byte after the piece in memory is a line feed.  A piece
// that does not end its line is never empty.  The pieces of a line joined
// are the line ReadLine would return, and the status after the line's last
// piece is the status ReadLine would give.  Returns false with *err set when
// a block cannot be read.  Called with r->status 0 or less it gives the
// misuse guard of ReadLine.  Lines started with ReadPiece are finished with
// it.
bool ReadPiece(LineReader* r, size_t max, std::string_view* piece,
               bool* line_end, int* err);

// The classic call shape.  *status selects the call:
//   > 1  opening call: *line holds the path, *status the buffer size; on
//        return *status is 1 or 0 (empty file) and *line is unchanged;
//   = 1  reading call: *line receives the next line, *status 1 or 0 as for
//        ReadLine;
//   <= 0 the guard of ReadLine: console message, nothing changed.
// Returns false with *err set when opening or reading fails.
bool LineInput(LineReader* r, std::string* line, int* status, int* err);

// Bulk reading: hands out, without copying, the longest run of complete
// lines (each with its line feed) that lies inside the current block, begins
// at the first byte not yet returned, spans at most `max_bytes` bytes of the
// file and does not end at the block's last byte.  Returns false and takes
// nothing when there is no such run, when the status is not 1 or when a
// carry is pending (those lines need the one-by-one reading call).  The
// lines taken are the ones ReadLine would have returned, with status 1;
// with kill_cr the run is closed up in the block where carriage returns
// were removed.
bool TakeLines(LineReader* r, int64_t max_bytes, std::string_view* lines);

// Counts the CR LF pairs among the next `span` bytes of the file (a pair
// counts when its line feed lies inside the span), without handing anything
// out.  Called between lines.  Reads ahead in the file when the span
// reaches past the current block, and comes back.  Returns false with *err
// set when a read or a seek fails.
bool CountCrLfAhead(LineReader* r, int64_t span, int64_t* pairs, int* err);

// Bytes of the file not yet handed out as lines (0 once exhausted).
int64_t BytesLeft(const LineReader& r);

// Closes the file if it is still open and sets the status to 0.
void CloseLineReader(LineReader* r);

}  // namespace gw

#endif  // COMMON_LINE_READER_H_
