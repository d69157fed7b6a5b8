// The article reader over any inbound batch: every article that reaches its
// end of headers delivers, in body lines and in what it owes at the end of
// the file, exactly the bytes announced then (when the reader makes its
// lengths exact, as a writer that passes articles on asks), so that writer
// keeps its outbound batch valid.  The line of a compressed batch is
// recognized only with data after it.
#include <string>

#include "common/batch_unpack.h"
#include "common/gateway_log.h"
#include "common/news_batch.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  static gw::GatewayLog log;
  static gw::ArticleReader reader;
  reader.log = &log;
  reader.kill_cr = (data[0] & 1) != 0;
  reader.body_runs = (data[0] & 2) != 0;
  reader.exact_lengths = (data[0] & 4) != 0;
  const bool exact = reader.exact_lengths || reader.kill_cr;
  reader.input.min_block = 0;
  const int buffer_size = 2 + data[1];
  gw::ResetHeaderStore(&reader.headers, 1 + data[2] % 50);
  const std::string_view content = fuzz::AsText(data + 3, size - 3);
  const std::string path = fuzz::WriteScratch("batch", content);
  gw::Unpacker unpacker;
  if (gw::CompressedBatchStart(content.substr(0, 64), &unpacker)) {
    fuzz::FuzzCheck(
        unpacker.offset > 0 && unpacker.offset < int64_t(content.size()) &&
            (unpacker.program == "gzip" || unpacker.program == "bzip2"),
        "a compressed batch's data follows its line");
  }

  std::string err;
  if (!gw::OpenArticleReader(&reader, path, "batch", buffer_size, &err)) {
    return 0;
  }
  bool in_body = false;
  int64_t announced = 0;  // bytes announced at the end of headers
  int64_t delivered = 0;  // body bytes handed out since
  gw::BatchEvent event;
  for (;;) {
    if (!gw::NextEvent(&reader, &event, &err)) break;
    if (event.kind == gw::BatchEventKind::kEndOfHeaders) {
      fuzz::FuzzCheck(event.remaining >= 0, "remaining not negative");
      fuzz::FuzzCheck(reader.headers.count >= 0 &&
                          reader.headers.count <=
                              static_cast<int>(reader.headers.lines.size()),
                      "header count inside the store");
      size_t held = 0;
      for (int i = 0; i < reader.headers.count; ++i) {
        held += reader.headers.lines[static_cast<size_t>(i)].size();
      }
      fuzz::FuzzCheck(held <= gw::kMaxHeaderBytes &&
                          reader.headers.count <= gw::kMaxHeaderLines,
                      "header store within its bounds");
      in_body = true;
      announced = event.remaining;
      delivered = 0;
      continue;
    }
    if (event.kind == gw::BatchEventKind::kBodyLine) {
      fuzz::FuzzCheck(in_body, "body line inside an article body");
      delivered += static_cast<int64_t>(event.line_lf.size());
      fuzz::FuzzCheck(!exact || delivered <= announced,
                      "body bytes within the announced length");
      continue;
    }
    const int64_t owed =
        event.kind == gw::BatchEventKind::kEndOfBatch ? event.owed : 0;
    if (in_body && exact) {
      fuzz::FuzzCheck(delivered + owed == announced,
                      "an article delivers what it announced");
    }
    in_body = false;
    if (event.kind == gw::BatchEventKind::kEndOfBatch) break;
  }
  gw::CloseArticleReader(&reader);
  return 0;
}
