#include "exporter/article_output.h"

#include "common/config_reader.h"
#include "common/gateway_log.h"
#include "common/text.h"

namespace ferrit {

namespace {

bool OutputFailed(gw::Failure* failure, int err, std::string text) {
  return gw::Fail(failure, kExitOutput, gw::ErrMessage(err, text));
}

bool WritePieces(host::File* f, std::initializer_list<std::string_view> pieces,
                 int* err) {
  for (std::string_view piece : pieces) {
    if (!piece.empty() && !host::Write(f, piece, err)) return false;
  }
  return host::Flush(f, err);
}

bool WriteBatchArticle(const ExporterSettings& settings,
                       const OutgoingArticle& a, ArticleOutput* out,
                       gw::Failure* failure) {
  const std::string& name = settings.out_file;
  int err = 0;
  if (!host::IsOpen(out->batch) &&
      !host::Open(name, host::OpenMode::kAppend, &out->batch, &err)) {
    return OutputFailed(failure, err, "Can't open output file " + name);
  }
  const int64_t before = host::FileLength(&out->batch);
  std::string batch_line;
  if (settings.rnews_lines) {
    batch_line =
        "#! rnews " +
        gw::DecimalText(static_cast<int64_t>(
            a.header_block.size() + a.body.size() + a.signature.size())) +
        "\n";
  }
  if (before < 0) err = host::kErrDeviceIo;
  if (before < 0 ||
      !WritePieces(&out->batch,
                   {batch_line, a.header_block, a.body, a.signature}, &err)) {
    int ignored = 0;
    if (before >= 0) host::Truncate(&out->batch, before, &ignored);
    return OutputFailed(failure, err, "Error writing output file " + name);
  }
  return true;
}

// The last job number of the queue's sequence file, 0 when it cannot be
// read.
int32_t ReadSequence(const std::string& path) {
  gw::ConfigReader reader;
  int err = 0;
  if (!gw::OpenConfig(path, &reader, &err)) return 0;
  std::string line;
  int32_t sequence = 0;
  if (gw::NextConfigLine(&reader, &line, &err)) sequence = gw::ParseLong(line);
  gw::CloseConfig(&reader);
  return sequence;
}

// Opens the text file of the next free job number.
bool OpenJob(const std::string& dir, ArticleOutput* out, host::File* text,
             std::string* name, gw::Failure* failure) {
  while (true) {
    ++out->sequence;
    *name = dir + gw::DecimalText(out->sequence) + ".TXT";
    int err = 0;
    if (!host::Open(*name, host::OpenMode::kWrite, text, &err)) {
      return OutputFailed(failure, err, "Can't open output file " + *name);
    }
    const int64_t length = host::FileLength(text);
    if (length == 0) return true;
    host::Close(text, &err);
  }
}

void DropJob(host::File* f, const std::string& name) {
  int ignored = 0;
  host::Close(f, &ignored);
  host::DeleteFile(name, &ignored);
}

bool WriteKa9qArticle(const ExporterSettings& settings,
                      const OutgoingArticle& a, ArticleOutput* out,
                      gw::Failure* failure) {
  const std::string& dir = settings.ka9q_directory;
  const std::string sequence_name = dir + "SEQUENCE.SEQ";
  if (out->sequence == 0) out->sequence = ReadSequence(sequence_name);
  host::File text;
  std::string text_name;
  if (!OpenJob(dir, out, &text, &text_name, failure)) return false;
  int err = 0;
  if (!WritePieces(&text, {WithCrLf(a.header_block), WithCrLf(a.body)}, &err)) {
    DropJob(&text, text_name);
    return OutputFailed(failure, err, "Error writing output file " + text_name);
  }
  {
    host::File seq;
    if (!host::Open(sequence_name, host::OpenMode::kTruncate, &seq, &err) ||
        !host::Write(&seq, gw::DecimalText(out->sequence) + "\r\n", &err) ||
        !host::Close(&seq, &err)) {
      DropJob(&text, text_name);
      return OutputFailed(failure, err, "Can't write to file " + sequence_name);
    }
  }
  // The job is on the disk before its work file announces it, and both
  // before the message is marked sent.
  if (!WritePieces(&text, {WithCrLf(a.signature)}, &err) ||
      !host::Sync(&text, &err) || !host::Close(&text, &err)) {
    DropJob(&text, text_name);
    return OutputFailed(failure, err, "Error writing output file " + text_name);
  }
  const std::string work_name = dir + gw::DecimalText(out->sequence) + ".WRK";
  host::File work;
  if (!host::Open(work_name, host::OpenMode::kTruncate, &work, &err)) {
    int ignored = 0;
    host::DeleteFile(text_name, &ignored);
    return OutputFailed(failure, err, "Can't open output file " + work_name);
  }
  const std::string lines = settings.ka9q_mail_host + "\r\n" +
                            WorkFileSender(a.from_line) + "\r\n" +
                            settings.ka9q_news_address + "\r\n";
  if (!host::Write(&work, lines, &err) || !host::Sync(&work, &err) ||
      !host::Close(&work, &err)) {
    DropJob(&work, work_name);
    int ignored = 0;
    host::DeleteFile(text_name, &ignored);
    return OutputFailed(failure, err, "Error writing output file " + work_name);
  }
  return true;
}

}  // namespace

std::string WithCrLf(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 32);
  for (char ch : text) {
    if (ch == '\n') out += '\r';
    out += ch;
  }
  return out;
}

std::string WorkFileSender(std::string_view from_line) {
  std::string_view value = from_line;
  if (value.substr(0, 6) == "From: ") value.remove_prefix(6);
  const size_t paren = value.find('(');
  if (paren == std::string_view::npos) return std::string(value);
  return gw::TrimRight(value.substr(0, paren));
}

bool WriteArticle(const ExporterSettings& settings, const OutgoingArticle& a,
                  ArticleOutput* out, gw::Failure* failure) {
  if (settings.ka9q) return WriteKa9qArticle(settings, a, out, failure);
  return WriteBatchArticle(settings, a, out, failure);
}

bool SyncOutput(ArticleOutput* out, gw::Failure* failure) {
  if (!host::IsOpen(out->batch)) return true;
  int err = 0;
  if (!host::Sync(&out->batch, &err)) {
    return OutputFailed(failure, err,
                        "Error writing output file " + out->batch.name);
  }
  return true;
}

}  // namespace ferrit
