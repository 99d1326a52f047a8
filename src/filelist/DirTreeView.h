// A tree of folders that fills itself as nodes are expanded: the desktop, the home folder,
// the root folder and the mounted volumes of the user at the top, or a single folder the
// tree is rooted at. Every expansion reads the folder's subfolders from the disk again.
#pragma once

#include <QTreeWidget>
#include <functional>
#include <string>

#include "ZelBasic.h"
#include "ZelSysIcons.h"

class TDirTreeView : public QTreeWidget {
  Q_OBJECT
 public:
  explicit TDirTreeView(QWidget* AOwner = nullptr);
  ~TDirTreeView() override;

  // Raised when the selection changes.
  std::function<void(TDirTreeView* Sender)> OnSelectionChanged;
  // Asked before a node expands; false refuses.
  std::function<bool(TDirTreeView* Sender, QTreeWidgetItem* Node)> OnExpanding;

  const std::string& Root() const { return FRoot; }
  void SetRoot(const std::string& Value);
  bool ShowFileIcons() const { return FShowFileIcons; }
  void SetShowFileIcons(bool Value);
  bool MultiSelect() const;
  void SetMultiSelect(bool Value);

  // While set, SetRoot only stores its value; Loaded then fills the tree.
  void SetLoading(bool Value) { FLoading = Value; }
  void Loaded();

  void FillDefaultRoot();
  bool CanExpand(QTreeWidgetItem* Node);
  bool AddSubfolders(QTreeWidgetItem* Node, const std::string& Path);
  std::string GetNodePath(QTreeWidgetItem* Node) const;

  std::string Path() const;
  TStrArray Paths() const;
  void SetPath(const std::string& Value);

  const std::string& DesktopPath() const { return FDesktopPath; }
  const std::string& ProfilePath() const { return FProfilePath; }
  const std::string& ProfileName() const { return FProfileName; }
  TSysIconsImageList* Icons() const { return FIcons; }

 private:
  QTreeWidgetItem* AddTopNode(const std::string& Caption, const std::string& IconPath);
  void SetNodeImage(QTreeWidgetItem* Node, int32_t Index);
  std::string SpecialPath(QTreeWidgetItem* Node) const;
  std::string RootPath() const;
  void NodeExpanded(QTreeWidgetItem* Node);

  TSysIconsImageList* FIcons;  // owned through the Qt parent
  std::string FRoot;
  bool FShowFileIcons = true;
  bool FLoading = false;
  bool FInExpand = false;
  std::string FDesktopPath;
  std::string FProfilePath;
  std::string FProfileName;
};
