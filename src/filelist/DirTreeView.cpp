/*
 * Shows folders as a tree whose items hold a caption but no path, so a path is put together from
 * the captions up to the top-level node. Expanding an item emits itemExpanded, which leads to
 * CanExpand and a fresh listing of the folder. SetPath builds on this: it expands one level, looks
 * for the next caption among the new children and goes on from there. An empty FRoot stands for
 * the several top-level nodes of FillDefaultRoot, a set one for a single top-level node.
 */
#include "DirTreeView.h"

#include <QHeaderView>
#include <QTreeWidgetItemIterator>
#include <filesystem>
#include <sys/stat.h>

#include "MountTable.h"
#include "ZelFileAndDirFuncs.h"

namespace fs = std::filesystem;

namespace {

// Holds the icon index on the item, so SetShowFileIcons can put icons back without looking them up
// by path again.
constexpr int ImageRole = Qt::UserRole + 1;

std::string WithSlash(const std::string& s) {
  if (s.empty() || s.back() == '/') return s;
  return s + "/";
}

std::string Caption(const QTreeWidgetItem* Node) { return Node->text(0).toStdString(); }

// stat follows links, so a link to a folder counts as a folder.
bool IsFolder(const std::string& p) {
  struct stat st {};
  return !p.empty() && ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Absolute and without "." / ".." parts or a trailing "/"; links are kept as they are.
std::string NormalPath(const std::string& p) {
  std::error_code ec;
  // On failure absolute returns an empty path, and so does this function. lexically_normal keeps
  // the end of "/a/b/", which the loop cuts to "/a/b"; a lone "/" stays.
  std::string r = fs::absolute(p, ec).lexically_normal().string();
  while (r.size() > 1 && r.back() == '/') r.pop_back();
  return r;
}

// True when Path is Base or lies below it; Rel receives the rest.
bool RelativeTo(const std::string& Path, const std::string& Base, std::string& Rel) {
  // "/" already ends in the separator, so the test for a '/' after Base would fail for it: "/usr"
  // below "/" gives "usr".
  if (Base == "/") {
    Rel = Path.size() > 1 ? Path.substr(1) : std::string();
    return !Path.empty() && Path[0] == '/';
  }
  if (Path.compare(0, Base.size(), Base) != 0) return false;
  if (Path.size() == Base.size()) {
    Rel.clear();
    return true;
  }
  // The match must end at a separator: "/home/ab" begins with "/home/a" but does not lie below it.
  if (Path[Base.size()] != '/') return false;
  Rel = Path.substr(Base.size() + 1);
  return true;
}

}  // namespace

TDirTreeView::TDirTreeView(QWidget* AOwner) : QTreeWidget(AOwner), FIcons(new TSysIconsImageList(this)) {
  setHeaderHidden(true);
  setColumnCount(1);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setIconSize(QSize(FIcons->Width(), FIcons->Height()));
  FDesktopPath = GetSpecialFolderPath(0);
  FProfilePath = GetSpecialFolderPath(1);
  if (!FProfilePath.empty()) {
    std::string p = FProfilePath;
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    // The last part of the home path becomes its caption: "/home/u/" is cut to "/home/u" and gives
    // "u".
    const size_t slash = p.find_last_of('/');
    FProfileName = slash == std::string::npos ? p : p.substr(slash + 1);
  }
  connect(this, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* Node) { NodeExpanded(Node); });
  connect(this, &QTreeWidget::itemSelectionChanged, this, [this] {
    if (OnSelectionChanged) OnSelectionChanged(this);
  });
}

TDirTreeView::~TDirTreeView() = default;

bool TDirTreeView::MultiSelect() const { return selectionMode() == QAbstractItemView::ExtendedSelection; }

void TDirTreeView::SetMultiSelect(bool Value) {
  setSelectionMode(Value ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

void TDirTreeView::SetNodeImage(QTreeWidgetItem* Node, int32_t Index) {
  Node->setData(0, ImageRole, Index);
  Node->setIcon(0, FShowFileIcons ? FIcons->Icon(Index) : QIcon());
}

QTreeWidgetItem* TDirTreeView::AddTopNode(const std::string& Caption, const std::string& IconPath) {
  auto* node = new QTreeWidgetItem(this, QStringList{QString::fromStdString(Caption)});
  // The expander is offered before the folder is read; NodeExpanded takes it away if no children
  // turn up.
  node->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
  if (FShowFileIcons) SetNodeImage(node, FIcons->GetPathIconIndex(IconPath));
  return node;
}

// SetPath relies on this order: it skips the desktop and home nodes by position and treats the
// captions after them as mount points.
void TDirTreeView::FillDefaultRoot() {
  clear();
  if (!FDesktopPath.empty()) AddTopNode("Desktop", FDesktopPath);
  if (!FProfilePath.empty()) AddTopNode(FProfileName, FProfilePath);
  AddTopNode("/", "/");
  for (const auto& m : UserVolumeMountPoints()) AddTopNode(m, m);
}

void TDirTreeView::SetRoot(const std::string& Value) {
  // FRoot is normalised once the tree is built, so giving "/tmp/" twice builds the tree twice,
  // while a second "/tmp" returns here.
  if (Value == FRoot) return;
  FRoot = Value;
  if (FLoading) return;
  clear();
  if (!FRoot.empty()) {
    // The node shows the folder as the caller wrote it; GetNodePath uses the normalised FRoot
    // instead of this caption.
    const std::string caption = Value;
    FRoot = NormalPath(Value);
    QTreeWidgetItem* node = AddTopNode(caption, FRoot);
    node->setExpanded(true);
  } else {
    FillDefaultRoot();
  }
}

void TDirTreeView::Loaded() {
  FLoading = false;
  if (FRoot.empty()) {
    FillDefaultRoot();
    return;
  }
  // SetRoot returns early for a value equal to FRoot, so the stored root is taken out first.
  const std::string root = FRoot;
  FRoot.clear();
  SetRoot(root);
}

void TDirTreeView::SetShowFileIcons(bool Value) {
  FShowFileIcons = Value;
  for (QTreeWidgetItemIterator it(this); *it; ++it) {
    const QVariant v = (*it)->data(0, ImageRole);
    (*it)->setIcon(0, Value && v.isValid() ? FIcons->Icon(v.toInt()) : QIcon());
  }
}

void TDirTreeView::NodeExpanded(QTreeWidgetItem* Node) {
  // Expansions raised while one is being handled are ignored, so a node that an OnExpanding
  // handler expands is not filled.
  if (FInExpand) return;
  FInExpand = true;
  if (!CanExpand(Node)) {
    // Reached when OnExpanding refuses as well as when there are no subfolders; the expander
    // disappears only if the node has no children.
    Node->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
    Node->setExpanded(false);
  }
  FInExpand = false;
}

// Besides answering, this refills the node: the old children are deleted, so pointers to them
// become invalid. A refusal by OnExpanding comes earlier and leaves them in place.
bool TDirTreeView::CanExpand(QTreeWidgetItem* Node) {
  if (!Node) return false;
  if (OnExpanding && !OnExpanding(this, Node)) return false;
  // A negative delay switches off Qt's auto-expansion during a drag while the children are
  // exchanged.
  const int delay = autoExpandDelay();
  setAutoExpandDelay(-1);
  qDeleteAll(Node->takeChildren());
  const bool any = AddSubfolders(Node, GetNodePath(Node));
  setAutoExpandDelay(delay);
  return any;
}

bool TDirTreeView::AddSubfolders(QTreeWidgetItem* Node, const std::string& Path) {
  if (!Node) return false;
  const TDirInfoRecArr subs = ListSubfolders(Path);
  for (const auto& d : subs) {
    auto* child = new QTreeWidgetItem(Node, QStringList{QString::fromStdString(d.Name)});
    // The child has no items of its own yet, so its expander has to come from HasSubfolders.
    child->setChildIndicatorPolicy(d.HasSubfolders ? QTreeWidgetItem::ShowIndicator
                                                   : QTreeWidgetItem::DontShowIndicatorWhenChildless);
    if (FShowFileIcons) SetNodeImage(child, FIcons->GetFolderIconIndex(d.Path));
  }
  return !subs.empty();
}

std::string TDirTreeView::RootPath() const { return FRoot.empty() ? std::string() : WithSlash(FRoot); }

// A caption that is neither "Desktop" nor the home name is itself the path, as with "/" and the
// mount points.
std::string TDirTreeView::SpecialPath(QTreeWidgetItem* Node) const {
  const std::string c = Caption(Node);
  if (c == "Desktop") return WithSlash(FDesktopPath);
  if (c == FProfileName) return WithSlash(FProfilePath);
  return WithSlash(c);
}

// Top-level paths end in "/", other captions do not. For "b" in "a" below the home node "/home/u",
// r grows from "b" to "a/b" to "/home/u/a/b".
std::string TDirTreeView::GetNodePath(QTreeWidgetItem* Node) const {
  if (!Node) return std::string();
  const std::string rootPath = RootPath();
  std::string r;
  if (!Node->parent())
    r = FRoot.empty() ? SpecialPath(Node) : std::string();
  else
    r = Caption(Node);
  for (QTreeWidgetItem* p = Node->parent(); p; p = p->parent()) {
    if (!p->parent())
      r = (FRoot.empty() ? SpecialPath(p) : rootPath) + r;
    else
      r = Caption(p) + "/" + r;
  }
  // With a root set, its own node arrives here with r empty and receives the root path.
  if (r.empty() || r[0] != '/') r = rootPath + r;
  return r;
}

std::string TDirTreeView::Path() const {
  // The selected node: the current one when it is selected, else the first selected.
  QTreeWidgetItem* node = currentItem();
  if (!node || !node->isSelected()) {
    const QList<QTreeWidgetItem*> sel = selectedItems();
    node = sel.isEmpty() ? nullptr : sel.first();
  }
  return GetNodePath(node);
}

TStrArray TDirTreeView::Paths() const {
  TStrArray r;
  // The iterator wants a non-const tree, though nothing is changed. The paths come in tree order,
  // not in the order of selection.
  for (QTreeWidgetItemIterator it(const_cast<TDirTreeView*>(this)); *it; ++it)
    if ((*it)->isSelected()) r.push_back(GetNodePath(*it));
  return r;
}

void TDirTreeView::SetPath(const std::string& AValue) {
  if (AValue.empty()) return;
  std::string base = RootPath();
  if (base.size() > 1) base.pop_back();
  std::string value = AValue;
  // A relative value is tried below the root first; otherwise it is taken relative to the working
  // directory.
  if (value[0] != '/') value = (!base.empty() && IsFolder(WithSlash(base) + value)) ? WithSlash(base) + value : value;
  if (!IsFolder(value)) return;
  value = NormalPath(value);
  std::string rel = value;
  // The top-level node the walk starts below, and the path relative to it.
  QTreeWidgetItem* top = nullptr;
  if (!base.empty()) {
    if (!RelativeTo(value, base, rel)) return;
    if (rel.compare(0, 2, "..") == 0) return;
    top = topLevelItem(0);
  } else {
    // The volume the path lies on: the top-level node of the longest mount point that holds
    // it ("Desktop" and the home folder are never used for this).
    size_t bestLen = 0;
    const int first = (FDesktopPath.empty() ? 0 : 1) + (FProfilePath.empty() ? 0 : 1);
    for (int i = first; i < topLevelItemCount(); ++i) {
      QTreeWidgetItem* t = topLevelItem(i);
      std::string r;
      const std::string c = Caption(t);
      // The longest match wins: "/media/u/disk/a" lies below both "/" and "/media/u/disk", and the
      // second leaves "a" as rel.
      if (RelativeTo(value, c, r) && (!top || c.size() > bestLen)) {
        top = t;
        bestLen = c.size();
        rel = r;
      }
    }
  }
  if (!top) return;
  if (rel.empty()) {
    top->setExpanded(true);
    setCurrentItem(top);
    return;
  }
  // The children exist only after the expansion, so child(0) is read afterwards. A node that is
  // already open is not read again.
  if (!top->isExpanded()) top->setExpanded(true);
  QTreeWidgetItem* start = top->child(0);
  std::vector<std::string> parts;
  size_t p = 0;
  for (;;) {
    const size_t e = rel.find('/', p);
    parts.push_back(rel.substr(p, e == std::string::npos ? std::string::npos : e - p));
    if (e == std::string::npos) break;
    p = e + 1;
  }
  if (!parts.empty() && parts.back().empty()) parts.pop_back();
  setUpdatesEnabled(false);
  QTreeWidgetItem* node = start;
  for (size_t i = 0; i < parts.size() && node; ++i) {
    QTreeWidgetItem* parent = node->parent();
    const int from = parent ? parent->indexOfChild(node) : indexOfTopLevelItem(node);
    const int count = parent ? parent->childCount() : topLevelItemCount();
    auto sibling = [&](int k) { return parent ? parent->child(k) : topLevelItem(k); };
    QTreeWidgetItem* match = nullptr;
    // File names are case-sensitive here: an exact caption wins over one in another case.
    for (int k = from; k < count && !match; ++k)
      if (Caption(sibling(k)) == parts[i]) match = sibling(k);
    if (!match) {
      const std::string lower = UTF8LowerCase(parts[i]);
      for (int k = from; k < count && !match; ++k)
        if (UTF8LowerCase(Caption(sibling(k))) == lower) match = sibling(k);
    }
    // The walk ends without selecting anything, and updates still have to be switched on again
    // below the loop.
    if (!match) break;
    if (i + 1 == parts.size()) {
      clearSelection();
      setCurrentItem(match);
    }
    if (!match->isExpanded()) match->setExpanded(true);
    // A folder without subfolders gives null here, which ends the loop.
    node = match->child(0);
  }
  setUpdatesEnabled(true);
}
