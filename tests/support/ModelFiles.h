#pragma once
// A file system in memory, in the place of the system's file primitives, on
// which the file layer's policies are tested the same way on every system.
// It keeps files, folders and links with owners, groups and modes, and can:
// fail any call with any of its codes, at the Nth such call or on a path;
// shorten reads and writes; let another program hold a file for a while;
// give created files the owner and group of the user it runs as, with
// Linux's rules for changing them; record the calls in order; and cut the
// power after any call, then start again from what survived.
//
// What survives a power cut (Reboot) is the model tests are held to:
// - A file's data reaches the disk only through Sync. Data written since
//   the last Sync may be lost, kept, or cut part-way through its last write.
// - Changes of names (a file created, removed or renamed) are journaled in
//   the order they were made, and a cut keeps some first part of those not
//   yet made durable: none, some, or all. On Linux a folder's Sync makes
//   every change made so far durable; on Windows a rename (MoveFileExW with
//   MOVEFILE_WRITE_THROUGH) does, once it returns. Nothing else does.
// - Owners, groups, modes and attributes change with the name they belong to.
// That is what the systems promise (fsync of a file and of its folder on
// Linux; FlushFileBuffers and a write-through move on Windows) and no more,
// with journaled metadata as ext4, XFS and NTFS keep it: a save that is safe
// in this model relies on nothing else.
//
// Paths are full, with '/' between folders, on every system ("/data/GameCfg.cfg").

#include "platform/FilePrimitives.h"

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace test {

// The model's failure codes, each with its meaning to the layer.
enum TModelCode : unsigned long {
  NoSuchFile = 1,
  FileExists,   // Taken
  HeldByOther,  // Held
  NoRight,      // NoRight: the permission bits refuse it
  NotPermitted, // NotPermitted: only the owner or root may
  NoRoom,
  InputOutput,
  IsAFolder,
  TooManyLinks,
  NoMemory,
  ReadOnlyFile,
  PowerCut, // every call after a cut
};

enum class TModelRules { Linux, Windows };

// What of the changes not yet durable a power cut keeps.
struct TSurvival {
  enum TData { DataLost, DataKept, DataCut } Data = DataLost;
  std::size_t NameChanges = 0; // the first this many of the journal's pending changes
  std::string Name() const;
};

class TModelFiles final : public platform::TFilePrimitives {
public:
  explicit TModelFiles(TModelRules rules = TModelRules::Linux);
  ~TModelFiles() override;

  // --- The disk as it starts, durable at once --------------------------------
  void AddFolder(const std::string& path, std::uint32_t mode = 0755, std::uint32_t owner = 0, std::uint32_t group = 0);
  void AddFile(const std::string& path, const std::string& content, std::uint32_t mode = 0644,
               std::uint32_t owner = 0, std::uint32_t group = 0);
  void AddLink(const std::string& path, const std::string& target);
  // A FIFO or a device: no regular file.
  void AddOther(const std::string& path);
  void SetReadOnly(const std::string& path);
  // The user the calls are made as, and the groups they belong to besides
  // their own; by default root.
  void RunAs(std::uint32_t user, std::uint32_t group, std::vector<std::uint32_t> groups = {});
  // The bytes all files' data may take together.
  void SetCapacity(std::uint64_t bytes) { FCapacity = bytes; }

  // --- Faults ----------------------------------------------------------------
  // The nth call (1 the first) named call, on a path that contains onPath,
  // fails with code; nth 0: every such call.
  void Fail(const std::string& call, TModelCode code, int nth = 1, const std::string& onPath = "");
  // Reads and writes take at most half of what is asked, at least one byte.
  void ShortenTransfers() { FShort = true; }
  // Another program holds the file at path for milliseconds of the model's
  // clock, which only Pause moves: a call that opens, renames or checks it
  // meanwhile fails as held.
  // A path matches a hold that it contains (".tmp": every temporary).
  void Hold(const std::string& path, unsigned milliseconds);
  // The same hold, from the first call named call on.
  void HoldWhen(const std::string& call, const std::string& path, unsigned milliseconds);
  // The power goes after this many more calls: every later call fails as
  // PowerIsOff and changes nothing.
  void CutPowerAfter(int calls) { FCutAt = static_cast<int>(FCalls.size()) + calls; }
  bool PowerIsOff() const { return FCutAt >= 0 && static_cast<int>(FCalls.size()) >= FCutAt; }
  // Starts again after a cut from what survived, nothing open or held. The
  // pending changes of names there were when the power went.
  std::size_t PendingNameChanges() const { return FJournal.size(); }
  void Reboot(const TSurvival& survival);

  // --- Looking ---------------------------------------------------------------
  // The calls made, in order: "CreateExclusive", "Sync", "RenameOver", ...
  const std::vector<std::string>& Calls() const { return FCalls; }
  std::string CallList() const;
  // A file's content, links followed; none when there is no such file.
  std::optional<std::string> Content(const std::string& path) const;
  platform::TFileProperties Properties(const std::string& path) const;
  // The names in folder, sorted.
  std::vector<std::string> Names(const std::string& folder) const;
  unsigned Clock() const { return FClock; }

  // --- The primitives --------------------------------------------------------
  std::string Reason(platform::TCode code) override;
  platform::TMeaning Meaning(platform::TCode code) override;
  platform::TCode Code(platform::TRefusal refusal) override;
  bool IsSeparator(char c) override;
  platform::TCode FollowLink(const std::string& path, bool& isLink, std::string& target) override;
  platform::TCode Examine(const std::string& path, platform::TFileProperties& properties) override;
  platform::TCode CheckWritable(const std::string& path) override;
  platform::TCode OpenForReading(const std::string& path, std::unique_ptr<platform::TOpenFile>& file) override;
  platform::TCode CreateExclusive(const std::string& path, std::unique_ptr<platform::TOpenFile>& file) override;
  platform::TCode Lock(const std::string& path, std::unique_ptr<platform::TOpenFile>& lock) override;
  platform::TCode OpenForRewriting(const std::string& path, std::unique_ptr<platform::TOpenFile>& file) override;
  platform::TCode RenameOver(const std::string& from, const std::string& to) override;
  platform::TCode SyncFolder(const std::string& folder) override;
  bool HeldByAnother(const std::string& path) override;
  void Remove(const std::string& path) override;
  std::vector<std::string> FileNames(const std::string& folder) override;
  void RemoveUnlessHeld(const std::string& path) override;
  void Pause(unsigned milliseconds) override;
  void RandomBytes(unsigned char* bytes, std::size_t count) override;

private:
  friend class TModelFile;

  // A change of a file's data since its last Sync: bytes at an offset, or
  // the file's length set.
  struct TWrite {
    std::uint64_t Offset = 0;
    std::string Bytes;
    bool Resize = false;
  };
  struct TNode {
    platform::TFileKind Kind = platform::TFileKind::Regular;
    std::string Data;
    std::string Durable;
    std::vector<TWrite> Unsynced;
    std::string LinkTarget; // a link's, when not empty
    std::uint32_t Mode = 0644;
    std::uint32_t Owner = 0;
    std::uint32_t Group = 0;
    bool ReadOnly = false;
  };
  // One change of names, made whole or not at all: each path given a node,
  // or none (-1).
  using TNameChange = std::vector<std::pair<std::string, int>>;

  static platform::TFileProperties PropertiesOf(const TNode& node);
  // Records the call; its failure, when it is to fail.
  platform::TCode Enter(const std::string& call, const std::string& path = "");
  int NodeAt(const std::string& path) const;      // -1: none
  int Resolved(const std::string& path) const;    // links followed; -1: none; -2: a loop
  std::string Parent(const std::string& path) const;
  bool MayWrite(int node) const;
  bool InGroup(std::uint32_t group) const;
  // folder's path and name joined
  static std::string Join(const std::string& folder, const std::string& name);
  bool IsHeldNow(const std::string& path) const;
  int AddNode(TNode node);
  void Change(TNameChange change);
  void MakeNamesDurable();
  std::uint64_t Used() const;
  platform::TCode Opened(int node, const std::string& path, std::unique_ptr<platform::TOpenFile>& file,
                         bool lock = false);

  TModelRules FRules;
  std::vector<TNode> FNodes;
  std::map<std::string, int> FLive;    // the names as the running system sees them
  std::map<std::string, int> FDurable; // the names as they are on the disk
  std::vector<TNameChange> FJournal;   // changes of names not yet durable, in order
  std::uint32_t FUser = 0;
  std::uint32_t FGroup = 0;
  std::vector<std::uint32_t> FGroups;
  std::uint64_t FCapacity = UINT64_MAX;

  struct TFault {
    std::string Call;
    TModelCode Code;
    int Nth;
    std::string OnPath;
    int Seen = 0;
  };
  std::vector<TFault> FFaults;
  bool FShort = false;
  std::map<std::string, unsigned> FHolds; // path: held until this time
  struct TLaterHold {
    std::string Call, Path;
    unsigned Milliseconds;
  };
  std::vector<TLaterHold> FLaterHolds;
  unsigned FClock = 0;
  int FCutAt = -1;
  std::vector<std::string> FCalls;
  std::uint64_t FRandom = 0;
  std::multiset<int> FOpen;  // nodes with an open file
  std::multiset<int> FLocks; // nodes a replacement in progress holds
};

} // namespace test
