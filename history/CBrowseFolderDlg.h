// "选择文件位置": a tree of the device's folders from "\", each folder's
// children listed when it is first opened, and a path field that follows
// the selection. OK gives the path field's text; Cancel an empty path.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/controls/Dialog.h"
#include "platform/controls/Notifications.h"
#include "ui/controls/CVelCETitleBar.h"

namespace plat {
class Image;
class TreeView;
}  // namespace plat

class CBrowseFolderDlg : public plat::Dialog {
 public:
  static constexpr int kTitle = 8212;
  static constexpr int kPath = 8304;
  static constexpr int kTree = 8297;
  static constexpr int kCancelButton = plat::IDCANCEL;

  CBrowseFolderDlg();
  ~CBrowseFolderDlg() override;

  // The chosen folder after the dialog; empty when cancelled.
  const std::u16string& Path() const { return path_; }

  // The device path of a node from the names on its way down from the
  // root node "\".
  static std::u16string JoinPath(const std::vector<std::u16string>& namesFromRoot);
  // The folders inside a device folder, by name.
  static std::vector<std::u16string> SubFolders(const std::u16string& folder);

  // The tree's node for a path, opening the folders on the way; 0 when a
  // folder is not there. Selecting it fills the path field.
  plat::TreeItem SelectPath(const std::u16string& path);

  plat::LResult HandleMessage(std::uint32_t message, plat::WParam wParam, plat::LParam lParam) override;

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  void OnSize(int cx, int cy) override;
  plat::LResult OnNotify(int id, plat::NmHdr& hdr) override;

 private:
  plat::TreeView* Tree() const;
  std::u16string PathOf(plat::TreeItem item) const;
  // Lists a node's folders once; later expansions keep what is there.
  void FillChildren(plat::TreeItem item);

  std::u16string path_;
  CVelCETitleBar title_;
  std::unique_ptr<plat::Image> folderIcon_;
};
