/*
 * Attaches a packed archive to its node by one of two routes, chosen by whether a netmail
 * directory is set. One writes a header-only file-attach message into the netmail directory. The
 * other appends a "#path" line to the node's flow file, after FlowFileLists has checked every
 * existing flow file so an archive already listed is not added twice. Each problem sets the
 * not-attached exit code, and only a failed flow-file listing ends the run.
 */
#include "packer/file_attach.h"

#include <vector>

#include "common/file_list.h"
#include "common/host.h"
#include "common/stored_message.h"
#include "common/text.h"

namespace satchet {
namespace {

// Longest flow-file line that is still compared; longer lines cannot name
// an archive the packer wrote.
constexpr size_t kMaxFlowLine = 32767;

// A missing netmail directory is reported and sets the exit code before anything is written.
void WriteAttachMessage(gw::GatewayLog* log, const PackerSettings& settings,
                        std::string_view archive, int16_t net, int16_t node) {
  int highest = 0;
  if (gw::FindHighestMessage(settings.netmail_dir, &highest) ==
      gw::ListResult::kNoDirectory) {
    gw::ReportError(log,
                    "Invalid netmail message path " + settings.netmail_dir);
    log->exit_code = kExitNotAttached;
    return;
  }
  gw::RemoveAbandonedMessages(settings.netmail_dir);
  std::string bytes;
  FileAttachHeader(settings, archive, net, node, host::Now()).EncodeTo(&bytes);
  // Visible to the mailer only once it is whole.
  int number = 0;
  int err = 0;
  // Numbering starts at highest + 1; number receives the one actually used.
  if (gw::WriteNewMessage(settings.netmail_dir, highest + 1, 1, bytes, &number,
                          &err) == gw::CreateResult::kCreated) {
    return;
  }
  gw::ReportError(log, "Unable to create file attach message!");
  log->exit_code = kExitNotAttached;
}

bool AddToFlowFile(gw::GatewayLog* log, const PackerSettings& settings,
                   std::string_view archive, std::string_view batch_name) {
  std::string host_archive = AttachPath(archive);
  // The first eight characters of the batch name are the node's digits, e.g. 00FA0005.
  std::string base =
      settings.outbound_dir + std::string(batch_name.substr(0, 8));
  const gw::FileList flows =
      gw::ListFiles(base + "*.?lo", gw::ListOrder::kByName);
  if (!GoOnAfterListing(log, flows)) return false;
  // Used only when no flow file is listed; otherwise target ends as the last listed one, which is
  // then appended to.
  std::string target = base + ".flo";
  for (const std::string& name : flows.names) {
    target = settings.outbound_dir + name;
    // A flow file already naming the archive ends the work with nothing written.
    if (FlowFileLists(target, host_archive)) return true;
  }
  host::File f;
  int err = 0;
  bool ok = host::Open(target, host::OpenMode::kAppend, &f, &err);
  if (ok) {
    ok = host::Write(&f, "#" + host_archive + "\r\n", &err);
    // Close runs even after a failed Write; ok is false if either failed.
    ok = host::Close(&f, &err) && ok;
  }
  if (!ok) {
    gw::ReportError(log, "Unable to add packet to .FLO file");
    log->exit_code = kExitNotAttached;
  }
  // A write failure is reported but does not end the run.
  return true;
}

}  // namespace

std::string AttachPath(std::string_view archive) {
  return host::HostPath(archive);
}

gw::StoredMessageHeader FileAttachHeader(const PackerSettings& settings,
                                         std::string_view archive, int16_t net,
                                         int16_t node,
                                         const host::LocalTime& now) {
  gw::StoredMessageHeader h;
  gw::SetField(&h.from_name, "Satchet");
  gw::SetField(&h.to_name, "Sysop");
  gw::SetField(&h.subject, AttachPath(archive));
  h.date_time = gw::NowDateField(settings.month_string, now);
  h.dest_node = node;
  h.dest_net = net;
  h.orig_node = settings.own_node;
  h.orig_net = settings.own_net;
  h.attribute = kAttachAttribute;
  return h;
}

bool FlowFileLists(std::string_view path, std::string_view archive_host_path) {
  host::File f;
  int err = 0;
  if (!host::Open(path, host::OpenMode::kRead, &f, &err)) return false;
  // Reads in 64 KiB chunks; line persists across reads, so a line split between chunks is joined.
  std::vector<char> buf(64 * 1024);
  std::string line;
  bool too_long = false;
  bool found = false;
  // Called at each CR or LF, so CR LF leaves an empty line between them, which matches nothing.
  auto line_done = [&] {
    std::string trimmed = gw::Trim(line);
    std::string_view entry = trimmed;
    // A line cut at kMaxFlowLine never matches.
    if (!too_long && !entry.empty() && entry[0] == '#') {
      entry.remove_prefix(1);
      found = gw::EqualsIgnoreCase(entry, archive_host_path) ||
              gw::EqualsIgnoreCase(host::HostPath(entry), archive_host_path);
    }
    line.clear();
    too_long = false;
  };
  size_t got = 0;
  // End of file or a read error ends the scan, and so does the first match.
  while (!found && host::Read(&f, buf.data(), buf.size(), &got, &err) &&
         got > 0) {
    for (size_t i = 0; i < got && !found; ++i) {
      char c = buf[i];
      if (c == '\r' || c == '\n') {
        line_done();
      } else if (line.size() < kMaxFlowLine) {
        line.push_back(c);
      } else {
        too_long = true;
      }
    }
  }
  // A last line without a line end is still checked.
  if (!found && !line.empty()) line_done();
  host::Close(&f, &err);
  return found;
}

bool AttachArchive(gw::GatewayLog* log, const PackerSettings& settings,
                   std::string_view archive, std::string_view batch_name,
                   int16_t net, int16_t node) {
  // An empty netmail directory setting selects the flow file.
  if (settings.netmail_dir.empty()) {
    return AddToFlowFile(log, settings, archive, batch_name);
  }
  WriteAttachMessage(log, settings, archive, net, node);
  return true;
}

}  // namespace satchet
