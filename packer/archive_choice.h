// Choosing the archive that a node's next batch is added to.
//
// A node's archives are named base.XXd (base: outbound directory + eight
// hexadecimal digits, XXd: a sequence code, see packer_names.h).  The mailer
// sends an archive and then cuts it to zero length, so
//   * an empty archive has been sent: it is deleted, and only its sequence
//     number still counts;
//   * a non-empty archive still waits to be sent: the batch is added to it
//     (to the last one in listing order when there are several);
//   * with no archive waiting, the batch starts a new archive with the code
//     after the highest seen (after SU9 comes MO0; with none at all, MO0).
#ifndef PACKER_ARCHIVE_CHOICE_H_
#define PACKER_ARCHIVE_CHOICE_H_

#include <string>
#include <string_view>
#include <vector>

namespace satchet {

// Returns the archive path for the batch.  `archives` are the archive
// names found for the node (bare names, in listing order), `outbound_dir`
// the directory they are in (ending with a separator), `base` the
// directory + eight digits.  Empty archives are deleted on the way; an
// archive that cannot be opened is passed over, and a failed delete is
// ignored.
std::string ChooseArchive(std::string_view outbound_dir, std::string_view base,
                          const std::vector<std::string>& archives);

}  // namespace satchet

#endif  // PACKER_ARCHIVE_CHOICE_H_
