/*
 * Forwards each call to the Today link when the build has one; otherwise an empty CTodayLink
 * completes the pointer's type, and every call does nothing.
 */
#include "app/FrameLinks.h"

#ifdef BYTROVE_HAVE_TODAY_LINK
#include "today/CTodayLink.h"

// The model is dereferenced here, so it must not be null in a build with the link.
CFrameTodayLink::CFrameTodayLink(const std::u16string& programDir, CDataCenter* model)
    : link_(std::make_unique<CTodayLink>(programDir.c_str(), *model)) {}
CFrameTodayLink::~CFrameTodayLink() = default;
void CFrameTodayLink::Show() { link_->Show(); }
void CFrameTodayLink::Hide() { link_->Hide(); }
void CFrameTodayLink::Publish(plat::Hwnd target) { link_->Publish(target); }
void CFrameTodayLink::Shutdown() { link_->Shutdown(); }

#else

class CTodayLink {};
CFrameTodayLink::CFrameTodayLink(const std::u16string&, CDataCenter*) {}
CFrameTodayLink::~CFrameTodayLink() = default;
void CFrameTodayLink::Show() {}
void CFrameTodayLink::Hide() {}
void CFrameTodayLink::Publish(plat::Hwnd) {}
void CFrameTodayLink::Shutdown() {}

#endif
