/*
 * Keeps a file system in memory: nodes in FNodes, known by index, and two maps from names to them,
 * FLive as running calls see it and FDurable as the disk has it. Calls on paths and open files
 * pass Enter first, which records them and gives any failure due, before they check or change
 * state. Changes of names go through Change into FLive and FJournal, changes of data into a node's
 * Data and Unsynced. A Sync, or a rename under Windows rules, moves them to the durable side, and
 * Reboot makes both sides equal again.
 */
#include "tests/support/ModelFiles.h"

#include <algorithm>
#include <cstring>

namespace test {

using platform::TCode;
using platform::TFileKind;
using platform::TFileProperties;
using platform::TOpenFile;

namespace {

TCode Failure(TModelCode code) { return TCode{code}; }

// Offsets and sizes in memory, which every file of the model fits.
std::size_t At(std::uint64_t offset) { return static_cast<std::size_t>(offset); }

constexpr int MaxLinks = 40;
// Negative like the -1 of a missing name, so a test for node < 0 catches both; OpenForReading is
// where the two get different codes.
constexpr int LinkLoop = -2; // what Resolved gives for links that lead on and on

} // namespace

std::string TSurvival::Name() const {
  // Indexed by TData, so the order must stay that of the enumeration.
  static const char* const data[] = {"data lost", "data kept", "data cut"};
  return std::string(data[Data]) + ", " + std::to_string(NameChanges) + " name changes kept";
}

// A file the model has open: its node, its position, and whether it is a
// replacement's lock.
class TModelFile final : public TOpenFile {
public:
  TModelFile(TModelFiles& files, int node, std::string path, bool lock)
      : FFiles(files), FNode(node), FPath(std::move(path)), FLock(lock) {
    // A multiset, since one node may be open several times. While it is here the node counts in
    // Used even after its name is gone, as a removed file keeps its room until it is closed.
    FFiles.FOpen.insert(FNode);
    if (FLock)
      FFiles.FLocks.insert(FNode);
  }
  // Letting go of a file without Close frees it too, but records no call.
  ~TModelFile() override { Release(); }
  TModelFile(const TModelFile&) = delete;
  TModelFile& operator=(const TModelFile&) = delete;

  TCode Describe(TFileProperties& properties) override {
    if (const TCode code = Enter("Describe"))
      return code;
    properties = TModelFiles::PropertiesOf(Node());
    return {};
  }

  TCode Read(void* buffer, std::size_t count, std::size_t& got) override {
    if (const TCode code = Enter("Read"))
      return code;
    const std::string& data = Node().Data;
    // Shortening applies to the count asked for, not to what is left: with 2 bytes left, a
    // shortened read of 4 asks for 2 and gets both.
    got = FPosition >= data.size() ? 0 : std::min<std::size_t>(Shortened(count), data.size() - At(FPosition));
    std::memcpy(buffer, data.data() + FPosition, got);
    FPosition += got;
    return {};
  }

  TCode Skip(std::uint64_t count) override {
    if (const TCode code = Enter("Skip"))
      return code;
    FPosition += count;
    return {};
  }

  TCode WriteSome(const void* data, std::size_t count, std::size_t& written) override {
    if (const TCode code = Enter("WriteSome"))
      return code;
    const TCode code = WriteAt(FPosition, data, count, written);
    // WriteAt sets written to 0 when it fails, so the position moves only by what was stored.
    FPosition += written;
    return code;
  }

  TCode WriteSomeAt(std::uint64_t offset, const void* data, std::size_t count, std::size_t& written) override {
    if (const TCode code = Enter("WriteSomeAt"))
      return code;
    return WriteAt(offset, data, count, written);
  }

  TCode Reserve(std::uint64_t size) override {
    if (const TCode code = Enter("Reserve"))
      return code;
    // Reserve only lengthens; a file already that long keeps its size and gets no entry in
    // Unsynced.
    if (size <= Node().Data.size())
      return {};
    // Refused whole, where a write would take the part that fits: a file of 20 bytes with 10 left
    // on the disk cannot be reserved to 35.
    if (size - Node().Data.size() > Room())
      return Failure(NoRoom);
    Resize(size);
    return {};
  }

  TCode Truncate(std::uint64_t size) override {
    if (const TCode code = Enter("Truncate"))
      return code;
    Resize(size);
    return {};
  }

  // Linux's rules: root gives a file to anyone; its owner only to a group
  // of theirs. Either change clears the set-user bit, and the set-group bit
  // of a file its group may run.
  TCode SetOwner(std::uint32_t owner, std::uint32_t group) override {
    if (const TCode code = Enter("SetOwner"))
      return code;
    auto& node = Node();
    if (FFiles.FUser != 0 && (owner != node.Owner || node.Owner != FFiles.FUser || !FFiles.InGroup(group)))
      return Failure(NotPermitted);
    node.Owner = owner;
    node.Group = group;
    // A mode with these bits must be set after the owner, or they are lost: 06755 becomes 0755
    // here, while 02644 keeps its set-group bit because the group may not run the file.
    node.Mode &= ~04000u;
    if ((node.Mode & 010) != 0)
      node.Mode &= ~02000u;
    return {};
  }

  TCode SetMode(std::uint32_t mode) override {
    if (const TCode code = Enter("SetMode"))
      return code;
    auto& node = Node();
    if (FFiles.FUser != 0 && node.Owner != FFiles.FUser)
      return Failure(NotPermitted);
    // Keeps the permission bits and the three special ones and drops what lies above: 0100644
    // becomes 0644.
    node.Mode = mode & 07777;
    return {};
  }

  TCode Sync() override {
    if (const TCode code = Enter("Sync"))
      return code;
    auto& node = Node();
    // Names are kept in the maps and the journal, not in the folder's node, so a folder has no
    // data of its own to make durable.
    if (node.Kind == TFileKind::Folder) {
      if (FFiles.FRules == TModelRules::Linux)
        FFiles.MakeNamesDurable();
      return {};
    }
    // Durable and Unsynced change together: Reboot replays Unsynced on top of Durable, and an old
    // resize left there would cut newer data.
    node.Durable = node.Data;
    node.Unsynced.clear();
    return {};
  }

  TCode Close() override {
    const TCode code = Enter("Close");
    // Released even when a failure is reported, so a second Close gives InputOutput.
    Release();
    return code;
  }

  void Abandon(const std::string& path) override {
    if (Enter("Abandon", path))
      return;
    // The name goes only while it still leads to this node; once the file was renamed or another
    // took its place, the name is left alone.
    if (FFiles.NodeAt(path) == FNode)
      FFiles.Change({{path, -1}});
  }

private:
  // Looked up each time, because FNodes is a vector and AddNode may move its nodes. Keep no
  // reference across a call that creates one.
  TModelFiles::TNode& Node() { return FFiles.FNodes[static_cast<std::size_t>(FNode)]; }
  TCode Enter(const std::string& call, const std::string& path = "") {
    // Tested before the model's Enter, so a call on a closed file is not recorded and counts
    // neither for faults nor for the power cut.
    if (FReleased)
      return Failure(InputOutput);
    return FFiles.Enter(call, path.empty() ? FPath : path);
  }
  // Half, rounded down: 7 becomes 3. A count of 1 stays 1, so that a loop of short transfers still
  // ends.
  std::size_t Shortened(std::size_t count) const { return FFiles.FShort && count > 1 ? count / 2 : count; }
  // The min keeps the unsigned subtraction from wrapping when the files already take more than the
  // capacity: 100 with 120 used leaves 0.
  std::uint64_t Room() const { return FFiles.FCapacity - std::min(FFiles.FCapacity, FFiles.Used()); }

  TCode WriteAt(std::uint64_t offset, const void* data, std::size_t count, std::size_t& written) {
    auto& node = Node();
    const std::uint64_t end = offset + Shortened(count);
    const std::uint64_t growth = end > node.Data.size() ? end - node.Data.size() : 0;
    const std::uint64_t room = Room();
    // Only growth needs room, as overwritten bytes have theirs. In a file of 10 bytes, 6 bytes at
    // offset 8 grow it by 4; with room for 2, written is 6 - 2 = 4 and the file ends at 12.
    written = static_cast<std::size_t>(Shortened(count) - (growth > room ? growth - room : 0));
    if (written == 0)
      return Failure(NoRoom);
    // An offset past the end leaves a gap, which is filled with zeros; without this, replace would
    // throw there.
    if (node.Data.size() < offset + written)
      node.Data.resize(At(offset) + written, '\0');
    node.Data.replace(At(offset), written, static_cast<const char*>(data), written);
    // A copy of the bytes is kept, since later writes may change the same part of Data and Reboot
    // has to replay each write as it was.
    node.Unsynced.push_back({offset, std::string(static_cast<const char*>(data), written), false});
    return {};
  }

  void Resize(std::uint64_t size) {
    auto& node = Node();
    node.Data.resize(At(size), '\0');
    // For a resize, Offset holds the new length and Bytes stays empty.
    node.Unsynced.push_back({size, {}, true});
  }

  void Release() {
    // Close and then the destructor both come here; the second must not take out another file's
    // entry.
    if (FReleased)
      return;
    FReleased = true;
    // Erasing by iterator takes one entry. Erasing by value would also drop those of other files
    // open on the same node.
    FFiles.FOpen.erase(FFiles.FOpen.find(FNode));
    if (FLock)
      FFiles.FLocks.erase(FFiles.FLocks.find(FNode));
  }

  // The model must outlive its open files, whose destructors still change its sets.
  TModelFiles& FFiles;
  int FNode;
  std::string FPath;
  bool FLock;
  bool FReleased = false;
  std::uint64_t FPosition = 0;
};

// The root has to be there for files in it: CreateExclusive looks up the parent, which for
// "/a.cfg" is "/".
TModelFiles::TModelFiles(TModelRules rules) : FRules(rules) { AddFolder("/"); }

TModelFiles::~TModelFiles() = default;

// --- The disk as it starts ------------------------------------------------------

int TModelFiles::AddNode(TNode node) {
  // Nodes are added and never removed, so an index stays good for the model's life; a removed file
  // loses only its name.
  FNodes.push_back(std::move(node));
  return static_cast<int>(FNodes.size()) - 1;
}

void TModelFiles::AddFolder(const std::string& path, std::uint32_t mode, std::uint32_t owner, std::uint32_t group) {
  TNode node;
  node.Kind = TFileKind::Folder;
  node.Mode = mode;
  node.Owner = owner;
  node.Group = group;
  // Written to both maps past the journal, so no cut can undo it. The path is used as given, while
  // NodeAt strips trailing slashes from what it looks up, so a folder added as "/data/" would not
  // be found.
  FLive[path] = FDurable[path] = AddNode(node);
}

void TModelFiles::AddFile(const std::string& path, const std::string& content, std::uint32_t mode,
                          std::uint32_t owner, std::uint32_t group) {
  TNode node;
  node.Data = node.Durable = content;
  node.Mode = mode;
  node.Owner = owner;
  node.Group = group;
  FLive[path] = FDurable[path] = AddNode(node);
}

void TModelFiles::AddLink(const std::string& path, const std::string& target) {
  TNode node;
  node.Kind = TFileKind::Other;
  // Resolved looks the target up as it stands, not from the link's folder, so it must be a full
  // path. A target that is not empty is what marks a node as a link.
  node.LinkTarget = target;
  FLive[path] = FDurable[path] = AddNode(node);
}

void TModelFiles::AddOther(const std::string& path) {
  TNode node;
  node.Kind = TFileKind::Other;
  FLive[path] = FDurable[path] = AddNode(node);
}

void TModelFiles::SetReadOnly(const std::string& path) { FNodes[static_cast<std::size_t>(Resolved(path))].ReadOnly = true; }

void TModelFiles::RunAs(std::uint32_t user, std::uint32_t group, std::vector<std::uint32_t> groups) {
  FUser = user;
  FGroup = group;
  FGroups = std::move(groups);
}

bool TModelFiles::InGroup(std::uint32_t group) const {
  return group == FGroup || std::find(FGroups.begin(), FGroups.end(), group) != FGroups.end();
}

// --- Faults and power -------------------------------------------------------------

void TModelFiles::Fail(const std::string& call, TModelCode code, int nth, const std::string& onPath) {
  FFaults.push_back({call, code, nth, onPath});
}

// Held while the clock is below this time: 50 milliseconds set at 100 end when the clock reaches
// 150. A second hold on the same path replaces the first.
void TModelFiles::Hold(const std::string& path, unsigned milliseconds) { FHolds[path] = FClock + milliseconds; }

void TModelFiles::HoldWhen(const std::string& call, const std::string& path, unsigned milliseconds) {
  FLaterHolds.push_back({call, path, milliseconds});
}

TCode TModelFiles::Enter(const std::string& call, const std::string& path) {
  // A call refused here is not recorded, so the list ends at the cut. After 5 calls,
  // CutPowerAfter(3) sets FCutAt to 8: calls 6 to 8 run, and the next finds 8 recorded and fails.
  if (PowerIsOff())
    return Failure(PowerCut);
  FCalls.push_back(call);
  // Done before the primitive goes on to look at holds, so the call that starts a hold already
  // meets it. Each entry serves once.
  for (auto later = FLaterHolds.begin(); later != FLaterHolds.end();) {
    if (later->Call == call) {
      Hold(later->Path, later->Milliseconds);
      later = FLaterHolds.erase(later);
    } else {
      ++later;
    }
  }
  TCode failure;
  for (TFault& fault : FFaults) {
    if (fault.Call != call || (!fault.OnPath.empty() && path.find(fault.OnPath) == std::string::npos))
      continue;
    // Each fault counts only the calls that match it, and goes on counting when an earlier fault
    // has already failed this one. With Nth 2, the first match passes, the second fails and the
    // third passes.
    ++fault.Seen;
    if (!failure && (fault.Nth == 0 || fault.Seen == fault.Nth))
      failure = Failure(fault.Code);
  }
  if (failure)
    FCalls.back() += " failed";
  return failure;
}

void TModelFiles::Change(TNameChange change) {
  for (const auto& [path, node] : change) {
    if (node < 0)
      FLive.erase(path);
    else
      FLive[path] = node;
  }
  // Journaled as one entry, so that a cut keeps the change whole or not at all. It comes after the
  // loop because the move empties change.
  FJournal.push_back(std::move(change));
}

void TModelFiles::MakeNamesDurable() {
  // Applied in order, since a later change may undo an earlier one: a temporary created and then
  // removed must end without a name.
  for (const TNameChange& change : FJournal)
    for (const auto& [path, node] : change) {
      if (node < 0)
        FDurable.erase(path);
      else
        FDurable[path] = node;
    }
  FJournal.clear();
}

void TModelFiles::Reboot(const TSurvival& survival) {
  // Keeps the first changes and drops the rest: of 3 pending, NameChanges 1 keeps one and 5 keeps
  // all three. The min stops resize from adding empty changes.
  FJournal.resize(std::min(FJournal.size(), survival.NameChanges));
  MakeNamesDurable();
  FLive = FDurable;
  for (TNode& node : FNodes) {
    // DataKept needs no branch, as Data already holds everything written. The same goes for a cut
    // of a node with nothing unsynced, whose Data equals Durable.
    if (survival.Data == TSurvival::DataLost) {
      node.Data = node.Durable;
    } else if (survival.Data == TSurvival::DataCut && !node.Unsynced.empty()) {
      // Each write replayed on the durable data, the last one only half.
      std::string data = node.Durable;
      // On durable "abcd", a write of "XY" at 0 and then "1234" at 4 gives "XYcd" and then
      // "XYcd12".
      for (std::size_t i = 0; i < node.Unsynced.size(); ++i) {
        const TWrite& write = node.Unsynced[i];
        // A change of length is applied whole, even as the last entry.
        if (write.Resize) {
          data.resize(At(write.Offset), '\0');
          continue;
        }
        // The half rounds down: 5 bytes leave 2, and a single byte is lost altogether.
        const std::size_t length = i + 1 == node.Unsynced.size() ? write.Bytes.size() / 2 : write.Bytes.size();
        if (data.size() < write.Offset + length)
          data.resize(At(write.Offset) + length, '\0');
        data.replace(At(write.Offset), length, write.Bytes, 0, length);
      }
      node.Data = data;
    }
    // What survived is now what the disk holds, so a second cut starts from here.
    node.Durable = node.Data;
    node.Unsynced.clear();
  }
  FHolds.clear();
  // Turns the power on again. The list of calls goes on, and a new CutPowerAfter counts from its
  // present length.
  FCutAt = -1;
}

// --- Looking --------------------------------------------------------------------------

std::string TModelFiles::CallList() const {
  std::string list;
  for (const std::string& call : FCalls)
    list += (list.empty() ? "" : " ") + call;
  return list;
}

std::optional<std::string> TModelFiles::Content(const std::string& path) const {
  const int node = Resolved(path);
  if (node < 0 || FNodes[static_cast<std::size_t>(node)].Kind != TFileKind::Regular)
    return std::nullopt;
  return FNodes[static_cast<std::size_t>(node)].Data;
}

TFileProperties TModelFiles::Properties(const std::string& path) const {
  const int found = Resolved(path);
  return found < 0 ? TFileProperties{} : PropertiesOf(FNodes[static_cast<std::size_t>(found)]);
}

TFileProperties TModelFiles::PropertiesOf(const TNode& node) {
  TFileProperties properties;
  properties.Kind = node.Kind;
  properties.Size = node.Data.size();
  properties.Mode = node.Mode;
  properties.Owner = node.Owner;
  properties.Group = node.Group;
  properties.ReadOnly = node.ReadOnly;
  return properties;
}

std::vector<std::string> TModelFiles::Names(const std::string& folder) const {
  // The closing slash keeps "/data" from matching "/database/a.cfg". Another slash after it marks
  // something deeper, which is left out.
  const std::string prefix = Join(folder, "");
  std::vector<std::string> names;
  for (const auto& [path, node] : FLive)
    if (path.size() > prefix.size() && path.starts_with(prefix) && path.find('/', prefix.size()) == std::string::npos)
      names.push_back(path.substr(prefix.size()));
  return names;
}

// --- Inside ---------------------------------------------------------------------------

int TModelFiles::NodeAt(const std::string& path) const {
  std::string key = path;
  // The size test keeps the root's "/" from being trimmed to nothing.
  while (key.size() > 1 && key.ends_with('/'))
    key.pop_back();
  const auto found = FLive.find(key);
  return found == FLive.end() ? -1 : found->second;
}

int TModelFiles::Resolved(const std::string& path) const {
  std::string at = path;
  // Each pass looks up one name, so 39 links and then a file still resolve, while 40 links in a
  // row give LinkLoop. Only the whole path is looked up: a link in the middle of one is not
  // followed.
  for (int depth = 0; depth < MaxLinks; ++depth) {
    const int node = NodeAt(at);
    if (node < 0 || FNodes[static_cast<std::size_t>(node)].LinkTarget.empty())
      return node;
    at = FNodes[static_cast<std::size_t>(node)].LinkTarget;
  }
  return LinkLoop;
}

std::string TModelFiles::Join(const std::string& folder, const std::string& name) {
  return (folder.ends_with('/') ? folder : folder + "/") + name;
}

std::string TModelFiles::Parent(const std::string& path) const {
  const std::size_t slash = path.rfind('/');
  // A slash at 0 means a name in the root, for which substr would give an empty path.
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The permission bits, which root passes.
bool TModelFiles::MayWrite(int found) const {
  const TNode& node = FNodes[static_cast<std::size_t>(found)];
  if (FUser == 0)
    return true;
  // The first class that fits decides alone: the owner of a file with mode 0022 is refused, though
  // its group and others may write.
  if (node.Owner == FUser)
    return (node.Mode & 0200) != 0;
  if (InGroup(node.Group))
    return (node.Mode & 020) != 0;
  return (node.Mode & 02) != 0;
}

bool TModelFiles::IsHeldNow(const std::string& path) const {
  return std::any_of(FHolds.begin(), FHolds.end(), [&](const auto& hold) {
    return path.find(hold.first) != std::string::npos && FClock < hold.second;
  });
}

std::uint64_t TModelFiles::Used() const {
  // A set, so that a node both named and open, or open twice, counts once. Nodes with neither a
  // name nor an open file take no room.
  std::set<int> counted(FOpen.begin(), FOpen.end());
  for (const auto& [path, node] : FLive)
    counted.insert(node);
  std::uint64_t used = 0;
  for (const int node : counted)
    used += FNodes[static_cast<std::size_t>(node)].Data.size();
  return used;
}

TCode TModelFiles::Opened(int node, const std::string& path, std::unique_ptr<TOpenFile>& file, bool lock) {
  file = std::make_unique<TModelFile>(*this, node, path, lock);
  return {};
}

// --- The primitives -------------------------------------------------------------------

std::string TModelFiles::Reason(TCode code) {
  if (code.Text != nullptr)
    return code.Text;
  // Indexed by TModelCode, whose values start at 1; a new code needs its reason at the same place
  // here.
  static const char* const reasons[] = {"",
                                        "No such file",
                                        "File exists",
                                        "Held by another program",
                                        "Permission denied",
                                        "Operation not permitted",
                                        "No room left",
                                        "Input/output error",
                                        "Is a folder",
                                        "Too many links",
                                        "Out of memory",
                                        "Read-only file",
                                        "The power is off"};
  return code.Value < std::size(reasons) ? reasons[code.Value] : "Code " + std::to_string(code.Value);
}

platform::TMeaning TModelFiles::Meaning(TCode code) {
  switch (code.Value) {
  case FileExists:
    return platform::TMeaning::Taken;
  case HeldByOther:
    return platform::TMeaning::Held;
  case test::NoRight:
    return platform::TMeaning::NoRight;
  case test::NotPermitted:
    return platform::TMeaning::NotPermitted;
  default:
    return platform::TMeaning::Other;
  }
}

TCode TModelFiles::Code(platform::TRefusal refusal) {
  switch (refusal) {
  case platform::TRefusal::Folder:
    return Failure(IsAFolder);
  case platform::TRefusal::ReadOnly:
    return Failure(ReadOnlyFile);
  case platform::TRefusal::TooManyLinks:
    return Failure(TooManyLinks);
  case platform::TRefusal::NoMemory:
    // Leaves for the return after the switch, which gives NoMemory.
    break;
  }
  return Failure(NoMemory);
}

bool TModelFiles::IsSeparator(char c) { return c == '/'; }

TCode TModelFiles::FollowLink(const std::string& path, bool& isLink, std::string& target) {
  if (const TCode code = Enter("FollowLink", path))
    return code;
  // One step only, by NodeAt, so the caller sees each link in turn. A path that does not exist is
  // no failure, just no link.
  const int node = NodeAt(path);
  isLink = node >= 0 && !FNodes[static_cast<std::size_t>(node)].LinkTarget.empty();
  if (isLink)
    target = FNodes[static_cast<std::size_t>(node)].LinkTarget;
  return {};
}

TCode TModelFiles::Examine(const std::string& path, TFileProperties& properties) {
  // Cleared first, so a failed call leaves no old properties behind. A missing file succeeds with
  // these defaults.
  properties = {};
  if (const TCode code = Enter("Examine", path))
    return code;
  properties = Properties(path);
  return {};
}

TCode TModelFiles::CheckWritable(const std::string& path) {
  if (const TCode code = Enter("CheckWritable", path))
    return code;
  const int node = Resolved(path);
  if (node < 0)
    return Failure(NoSuchFile);
  if (IsHeldNow(path))
    return Failure(HeldByOther);
  return MayWrite(node) ? TCode{} : Failure(test::NoRight);
}

TCode TModelFiles::OpenForReading(const std::string& path, std::unique_ptr<TOpenFile>& file) {
  if (const TCode code = Enter("OpenForReading", path))
    return code;
  const int node = Resolved(path);
  if (node < 0)
    return Failure(node == LinkLoop ? TooManyLinks : NoSuchFile);
  if (IsHeldNow(path))
    return Failure(HeldByOther);
  return Opened(node, path, file);
}

TCode TModelFiles::CreateExclusive(const std::string& path, std::unique_ptr<TOpenFile>& file) {
  if (const TCode code = Enter("CreateExclusive", path))
    return code;
  const int folder = NodeAt(Parent(path));
  if (folder < 0 || FNodes[static_cast<std::size_t>(folder)].Kind != TFileKind::Folder)
    return Failure(NoSuchFile);
  // NodeAt does not follow links, so a link at path counts as taken, wherever it leads.
  if (NodeAt(path) >= 0)
    return Failure(FileExists);
  if (!MayWrite(folder))
    return Failure(test::NoRight);
  TNode node;
  node.Mode = 0644;
  node.Owner = FUser;
  // This reference must not be used after AddNode, which may move the nodes.
  const TNode& parent = FNodes[static_cast<std::size_t>(folder)];
  // A folder with the set-group bit passes its group on to files made in it; otherwise they get
  // the user's own.
  node.Group = (parent.Mode & 02000) != 0 ? parent.Group : FGroup;
  const int made = AddNode(node);
  // Only the name is journaled. A cut that keeps it but loses the data leaves an empty file, as
  // Durable is still empty.
  Change({{path, made}});
  return Opened(made, path, file);
}

TCode TModelFiles::Lock(const std::string& path, std::unique_ptr<TOpenFile>& lock) {
  if (const TCode code = Enter("Lock", path))
    return code;
  const int node = NodeAt(path);
  if (node < 0)
    return Failure(NoSuchFile);
  return Opened(node, path, lock, true);
}

TCode TModelFiles::OpenForRewriting(const std::string& path, std::unique_ptr<TOpenFile>& file) {
  if (const TCode code = Enter("OpenForRewriting", path))
    return code;
  // Opens what the name itself leads to, without following a link. The node keeps its data, and
  // writing starts at position 0.
  const int node = NodeAt(path);
  if (node < 0)
    return Failure(NoSuchFile);
  if (IsHeldNow(path))
    return Failure(HeldByOther);
  if (!MayWrite(node))
    return Failure(test::NoRight);
  return Opened(node, path, file);
}

TCode TModelFiles::RenameOver(const std::string& from, const std::string& to) {
  // Faults are matched against the new name, so an onPath found only in the old one does not hit a
  // rename.
  if (const TCode code = Enter("RenameOver", to))
    return code;
  const int node = NodeAt(from);
  const int folder = NodeAt(Parent(to));
  if (node < 0 || folder < 0)
    return Failure(NoSuchFile);
  if (IsHeldNow(from) || IsHeldNow(to))
    return Failure(HeldByOther);
  const int old = NodeAt(to);
  if (old >= 0 && FNodes[static_cast<std::size_t>(old)].Kind == TFileKind::Folder)
    return Failure(IsAFolder);
  if (!MayWrite(folder))
    return Failure(test::NoRight);
  // Both names go into one change, so a cut leaves the old state or the new one, never a file
  // under both names or neither.
  Change({{to, node}, {from, -1}});
  if (FRules == TModelRules::Windows)
    MakeNamesDurable();
  return {};
}

TCode TModelFiles::SyncFolder(const std::string& folder) {
  if (const TCode code = Enter("SyncFolder", folder))
    return code;
  const int node = NodeAt(folder);
  if (node < 0)
    return Failure(NoSuchFile);
  // Under Windows rules the call succeeds but makes no name durable.
  if (FRules == TModelRules::Linux)
    MakeNamesDurable();
  return {};
}

bool TModelFiles::HeldByAnother(const std::string& path) {
  if (Enter("HeldByAnother", path))
    return false;
  return IsHeldNow(path);
}

// A file another program holds stays, as on Windows.
void TModelFiles::Remove(const std::string& path) {
  if (Enter("Remove", path))
    return;
  if (NodeAt(path) >= 0 && !IsHeldNow(path))
    Change({{path, -1}});
}

std::vector<std::string> TModelFiles::FileNames(const std::string& folder) {
  if (Enter("FileNames", folder))
    return {};
  std::vector<std::string> names;
  // Each name comes from FLive, so NodeAt finds it. Links are not followed, so one that leads to a
  // folder is listed too.
  for (const std::string& name : Names(folder))
    if (FNodes[static_cast<std::size_t>(NodeAt(Join(folder, name)))].Kind != TFileKind::Folder)
      names.push_back(name);
  return names;
}

void TModelFiles::RemoveUnlessHeld(const std::string& path) {
  if (Enter("RemoveUnlessHeld", path))
    return;
  const int node = NodeAt(path);
  // Locks are kept by node, not by name, so a locked file stays protected under a new name.
  if (node >= 0 && FLocks.count(node) == 0 && !IsHeldNow(path))
    Change({{path, -1}});
}

void TModelFiles::Pause(unsigned milliseconds) {
  if (Enter("Pause"))
    return;
  // Nothing else moves the clock, so code that waits for a hold to end has to get there through
  // Pause.
  FClock += milliseconds;
}

// The same names in every run, each call new ones.
void TModelFiles::RandomBytes(unsigned char* bytes, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    // The state starts at 0 and wraps at 64 bits, as unsigned arithmetic does. The top byte is
    // taken because the low bits of such a generator repeat after short periods. This passes no
    // Enter, so it is not listed as a call and works with the power off.
    FRandom = FRandom * 6364136223846793005ull + 1442695040888963407ull;
    bytes[i] = static_cast<unsigned char>(FRandom >> 56);
  }
}

} // namespace test
