#include "monitor/CTrafficMonitor.h"

#include <cstdlib>

#include "monitor/CConnManager.h"
#include "monitor/CDataCenter.h"
#include "platform/base/Sync.h"
#include "platform/base/Text.h"
#include "platform/base/Time.h"
#include "platform/net/ConnMgr.h"
#include "platform/net/IpHelper.h"

namespace {

constexpr std::uint32_t kStatusBufferSize = 96;
constexpr int kNameCapacity = 256;
constexpr std::uint32_t kPollIntervalMs = 1000;

// A table from the IP Helper: first with room for one row, then at the size
// the call asks for. Null on failure; free() the result.
template <class Table>
Table* ReadTable(std::uint32_t (*read)(Table*, std::uint32_t*, bool), bool sorted) {
  std::uint32_t size = sizeof(Table);
  auto* table = static_cast<Table*>(std::calloc(1, size));
  if (!table) return nullptr;
  std::uint32_t r = read(table, &size, sorted);
  if (r == plat::kIpHelperInsufficientBuffer) {
    std::free(table);
    table = static_cast<Table*>(std::calloc(1, size));
    if (!table) return nullptr;
    r = read(table, &size, sorted);
  }
  if (r != plat::kIpHelperOk) {
    std::free(table);
    return nullptr;
  }
  return table;
}

bool Skipped(const plat::MibIfRow& row) {
  return row.dwType == plat::kIfTypeSoftwareLoopback || row.dwOperStatus == plat::kIfOperNonOperational ||
         row.dwOperStatus == plat::kIfOperDisconnected || row.dwOperStatus == plat::kIfOperConnecting;
}

}  // namespace

CTrafficMonitor::CTrafficMonitor(CDataCenter* dataCenter, PostFunction post, bool startThread)
    : dataCenter_(dataCenter), post_(post) {
  statusBuffer_ = static_cast<unsigned char*>(std::calloc(1, kStatusBufferSize));
  statusSize_ = statusBuffer_ ? kStatusBufferSize : 0;
  if (!dataCenter_) return;
  FillTable();
  if (startThread) thread_.Start(&CTrafficMonitor::PollThread, this, true);
}

CTrafficMonitor::~CTrafficMonitor() {
  StopThread();
  std::free(statusBuffer_);
}

void CTrafficMonitor::StopThread() { thread_.Stop(0); }

std::uint32_t CTrafficMonitor::PollThread(void* self) {
  auto* monitor = static_cast<CTrafficMonitor*>(self);
  monitor->Poll();
  // The one-second wait belongs to the pass: a stop request is taken only
  // after it, so passes never come closer than a second apart.
  plat::Sleep(kPollIntervalMs);
  return 0;
}

void CTrafficMonitor::FillTable() {
  dataCenter_->Lock();
  dataCenter_->RemoveAllConnections();
  dataCenter_->Unlock();
  CConnManager manager;
  char16_t name[kNameCapacity];
  for (int i = 0; manager.EnumConnection(i, name, kNameCapacity); ++i) {
    if (manager.IsInDestination(name)) dataCenter_->AddConnection(name);
  }
}

bool CTrafficMonitor::QueryStatus() {
  if (!statusBuffer_) {
    statusBuffer_ = static_cast<unsigned char*>(std::calloc(1, kStatusBufferSize));
    statusSize_ = statusBuffer_ ? kStatusBufferSize : 0;
  }
  std::uint32_t size = statusSize_;
  std::uint32_t hr = plat::ConnMgrQueryDetailedStatus(statusBuffer_, &size);
  if (hr == plat::kConnMgrInsufficientBuffer) {
    std::free(statusBuffer_);
    statusBuffer_ = static_cast<unsigned char*>(std::calloc(1, size));
    statusSize_ = statusBuffer_ ? size : 0;
    size = statusSize_;
    hr = plat::ConnMgrQueryDetailedStatus(statusBuffer_, &size);
  }
  return hr == plat::kConnMgrOk && statusBuffer_;
}

void CTrafficMonitor::Poll() {
  if (!dataCenter_) return;
  // History files that refused a write get it again, once a second.
  dataCenter_->RetryWrites();
  if (!QueryStatus()) return;
  int started = 0, ended = 0;
  bool changed = false;
  for (int i = 0;; ++i) {
    dataCenter_->Lock();
    int count = dataCenter_->GetConnectionCount();
    dataCenter_->Unlock();
    if (i >= count) break;

    char16_t name[kNameCapacity] = {};
    int needed = dataCenter_->GetConnectionName(i, name, kNameCapacity);
    if (needed <= 0 || needed > kNameCapacity) continue;

    const plat::ConnMgrDetailedStatus* entry = nullptr;
    for (auto* e = reinterpret_cast<const plat::ConnMgrDetailedStatus*>(statusBuffer_); e; e = e->pNext) {
      if (e->szDescription && plat::EqualsNoCase(e->szDescription, name)) {
        entry = e;
        break;
      }
    }
    bool active = dataCenter_->IsSessionActive(name) != 0;
    if (!entry) {
      // Gone from the list: the session ends, but this alone asks for no redraw.
      if (active) {
        ++ended;
        dataCenter_->EndSession(name);
      } else {
        dataCenter_->SettleResumed(name);
      }
      continue;
    }
    if (entry->dwConnectionStatus == plat::kConnStatusConnected) {
      if (!active) {
        ++started;
        std::uint32_t ip = entry->pIPAddr && entry->pIPAddr->cIPAddr ? entry->pIPAddr->IPAddr[0] : 0;
        dataCenter_->StartSession(name, plat::Now(), ip);
      }
      Sample(name);
      changed = true;
    } else if (entry->dwConnectionStatus == plat::kConnStatusDisconnected) {
      if (active) {
        ++ended;
        dataCenter_->EndSession(name);
        changed = true;
      } else {
        // A session an earlier run left open ended while no one watched.
        if (dataCenter_->SettleResumed(name)) changed = true;
      }
    }
  }
  if (started > 0) OnSessionsStarted();
  // Figures that moved wake the owner only while it shows them; a session
  // that opened or closed always does.
  if (changed && (started + ended > 0 || dataCenter_->FiguresShown()) && post_ && dataCenter_->OwnerWindow())
    post_(dataCenter_->OwnerWindow(), kMonitorChangedMessage);
}

void CTrafficMonitor::Sample(const char16_t* name) {
  plat::MibIfTable* table = ReadTable(&plat::GetIfTable, true);
  if (!table) return;
  std::uint32_t index = dataCenter_->GetInterfaceIndex(name);
  std::uint32_t ip = 0;
  dataCenter_->GetCurrentSession(name, nullptr, &ip, nullptr);

  if (ip != 0 && index == 0) {
    plat::MibIpAddrTable* addresses = ReadTable(&plat::GetIpAddrTable, false);
    if (!addresses) {
      std::free(table);
      return;
    }
    for (std::uint32_t k = 0; k < addresses->dwNumEntries; ++k) {
      if (addresses->table[k].dwAddr == ip) {
        index = addresses->table[k].dwIndex;
        dataCenter_->SetInterfaceIndex(name, index);
        break;
      }
    }
    std::free(addresses);
  } else if (ip == 0) {
    for (std::uint32_t k = 0; k < table->dwNumEntries; ++k) {
      if (!Skipped(table->table[k])) {
        index = table->table[k].dwIndex;
        dataCenter_->SetInterfaceIndex(name, index);
        break;
      }
    }
  }

  std::uint32_t received = 0, sent = 0;
  bool found = false;
  for (std::uint32_t k = 0; index != 0 && k < table->dwNumEntries; ++k) {
    if (table->table[k].dwIndex != index) continue;
    found = true;
    received += table->table[k].dwInOctets;
    sent += table->table[k].dwOutOctets;
  }
  std::free(table);
  // No interface carries the session this pass: keep the figures gathered
  // so far (the online time still moves on) rather than zeros.
  if (!found)
    dataCenter_->KeepSession(name);
  else
    dataCenter_->UpdateSession(name, received, sent);
}
