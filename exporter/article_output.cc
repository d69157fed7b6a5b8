#include "exporter/article_output.h"

#include "common/config_reader.h"
#include "common/host.h"
#include "common/text.h"

namespace ferrit {

namespace {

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

}  // namespace

std::string BatchLine(const ExporterSettings& settings,
                      const OutgoingArticle& a) {
  if (!settings.rnews_lines) return "";
  return "#! rnews " +
         gw::DecimalText(static_cast<int64_t>(
             a.header_block.size() + a.body.size() + a.signature.size())) +
         "\n";
}

std::string SequenceFile(const ExporterSettings& settings) {
  return settings.ka9q_directory + "SEQUENCE.SEQ";
}

Ka9qJob PlanKa9qJob(const ExporterSettings& settings, const OutgoingArticle& a,
                    Ka9qQueue* queue) {
  const std::string& dir = settings.ka9q_directory;
  if (queue->sequence == 0)
    queue->sequence = ReadSequence(SequenceFile(settings));
  Ka9qJob job;
  int64_t size = 0;
  do {
    ++queue->sequence;
    job.text_path = dir + gw::DecimalText(queue->sequence) + ".TXT";
    size = host::FileSize(job.text_path);
  } while (size > 0);
  // The number is claimed with an empty text file, on the disk before the
  // job is journaled: a job whose text file is gone later was taken by the
  // mail client.  A failure shows when the text is written.
  if (size < 0) {
    host::File claim;
    int err = 0;
    host::Open(job.text_path, host::OpenMode::kCreateNew, &claim, &err);
  }
  job.work_path = dir + gw::DecimalText(queue->sequence) + ".WRK";
  job.text = WithCrLf(a.header_block);
  job.text += WithCrLf(a.body);
  job.text += WithCrLf(a.signature);
  job.work = settings.ka9q_mail_host + "\r\n" + WorkFileSender(a.from_line) +
             "\r\n" + settings.ka9q_news_address + "\r\n";
  return job;
}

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

}  // namespace ferrit
