// The two status pictures of the connection and plan pages (connected,
// idle), in the size the screen asks for.
#pragma once

namespace plat {
class Image;
}

class CMainWindowStatus {
 public:
  CMainWindowStatus() = default;
  ~CMainWindowStatus();
  CMainWindowStatus(const CMainWindowStatus&) = delete;
  CMainWindowStatus& operator=(const CMainWindowStatus&) = delete;

  // Loads them once; the large ones on a large screen.
  void Load();
  const plat::Image* Connected() const { return connected_; }
  const plat::Image* Idle() const { return idle_; }
  const plat::Image* For(bool active) const { return active ? connected_ : idle_; }

 private:
  plat::Image* connected_ = nullptr;  // owned
  plat::Image* idle_ = nullptr;       // owned
};
