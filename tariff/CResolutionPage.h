// The common part of the plan editor's four pages: the title line, the two
// soft keys, the arrangement from the page's anchor table (again on every
// size change, with a scroll bar when the page does not fit) and the unit
// lists. A page shows the edited plan whenever it becomes current and, on
// the way forward, hands its fields to the sheet's checks.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "platform/controls/ComboBox.h"
#include "platform/controls/DialogTemplate.h"
#include "platform/controls/PropertyPage.h"
#include "platform/win/MenuBar.h"
#include "tariff/TariffPlan.h"
#include "ui/layout/AnchorLayout.h"
#include "ui/controls/CVelCETitleBar.h"

class CResolutionSheet;

// Commands of the editing pages' soft keys.
constexpr int kCmdResolutionBack = 8500;
constexpr int kCmdResolutionNext = 8501;
// The title line of every page.
constexpr int kIdResolutionTitle = 8212;

class CResolutionPage : public plat::PropertyPage {
 public:
  CResolutionPage(CResolutionSheet& sheet, const AnchorEntry* layout, std::span<const plat::DialogItem> items,
                  plat::SoftKey left, plat::SoftKey right);

  // Reads the page's fields into plan; the refusal to show, empty when the
  // page passes. Pages without fields pass.
  virtual std::u16string Collect(TariffPlan& /*plan*/) { return {}; }

 protected:
  bool OnInitDialog() override;
  // The page's own controls, after the common ones and before the first
  // arrangement.
  virtual void InitControls() {}
  // Shows the edited plan (or the list) each time the page becomes current.
  virtual void ShowValues() {}
  bool OnSetActive() override;
  bool OnCommand(int id, int code, plat::Hwnd control) override;
  // Return goes forward and Escape back, as the soft keys do.
  void OnOK() override;
  void OnCancel() override;
  bool OnKeyDown(std::uint32_t vk) override;
  void OnSize(int cx, int cy) override;
  void OnPaint(plat::Painter& p, const plat::Rect& invalid) override;
  plat::LResult HandleMessage(std::uint32_t message, plat::WParam wParam, plat::LParam lParam) override;

  void SetHeader(std::u16string_view text);
  void Relayout();

  // Unit lists: the family's units, largest first, each with its code.
  void FillUnits(int comboId, int family);
  // Selects the code's unit, or the fallback's when the list has no unit
  // of that code.
  void ShowUnit(int comboId, std::int32_t code, std::int32_t fallback);
  std::int32_t SelectedUnit(int comboId) const;
  std::u16string FieldText(int id) const;
  void SetFieldText(int id, std::u16string_view text);
  void SetNumber(int id, std::int32_t value);
  void Enable(int id, bool enable);

  CResolutionSheet& sheet_;

 private:
  const AnchorEntry* layout_;
  plat::SoftKey left_, right_;
  CVelCETitleBar title_;
  bool arranging_ = false;
};
