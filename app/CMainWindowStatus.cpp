/*
 * Loads the connected and idle bitmaps, the large pair on a large screen, and deletes both when
 * the object goes.
 */
#include "app/CMainWindowStatus.h"

#include "app/CBytroveApp.h"
#include "app/CMainWindowIds.h"
#include "app/CMainWindowResources.h"
#include "platform/win/Module.h"
#include "platform/win/Resource.h"

CMainWindowStatus::~CMainWindowStatus() {
  plat::DeleteBitmap(connected_);
  plat::DeleteBitmap(idle_);
}

void CMainWindowStatus::Load() {
  // If either bitmap is already loaded, the first pair is kept and nothing is reloaded.
  if (connected_ || idle_) return;
  RegisterMainWindowResources();
  const bool large = CBytroveApp::IsLargeScreen();
  connected_ = plat::LoadBitmap(plat::GetModuleHandle(),
                                large ? mainwnd::kBitmapConnectedLarge : mainwnd::kBitmapConnected);
  idle_ = plat::LoadBitmap(plat::GetModuleHandle(), large ? mainwnd::kBitmapIdleLarge : mainwnd::kBitmapIdle);
}
