// CXmlStore::ParseUtf8 (UTF-8 bytes to the indexed document, conversion
// included) side by side with pugixml and expat on the same generated
// documents, plus the cost of edits at the end of a large document.
//
// BM_Rounds parses each document with the three parsers once per iteration,
// in an order that rotates every round, and reports the median of the
// per-round ratios to pugixml's time (ratio_store, ratio_expat: above 1 is
// faster than pugixml).
#include <benchmark/benchmark.h>
#include <expat.h>

#include <algorithm>
#include <chrono>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "config/CXmlStore.h"

namespace {

// Bookmark lists: groups of links with href attributes, Chinese titles and
// numeric references, about `bytes` long.
std::string BookmarkDocument(std::size_t bytes) {
  std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Favourite version=\"2\">\r\n";
  for (int g = 0; s.size() < bytes; ++g) {
    s += "<group name=\"\xe5\x88\x86\xe7\xbb\x84 " + std::to_string(g) + "\" open=\"1\">\r\n";
    for (int l = 0; l < 20; ++l) {
      s += "<link href=\"http://wap.example.com/channel/" + std::to_string(g) + "/" + std::to_string(l) +
           "?from=bytrove&amp;v=2\" title=\"\xe6\x96\xb0\xe9\x97\xbb\xe5\xa4\xb4\xe6\x9d\xa1 &#31532;" +
           std::to_string(l) + "&#26465;\">\xe6\x89\x8b\xe6\x9c\xba\xe7\xbd\x91 " + std::to_string(l) +
           "</link>\r\n";
    }
    s += "</group>\r\n";
  }
  s += "</Favourite>\r\n";
  return s;
}

// Tariff plans: many small elements with short numeric text.
std::string ProfilesDocument(std::size_t bytes) {
  std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<profiles>\r\n";
  for (int p = 0; s.size() < bytes; ++p) {
    s += "<profile name=\"\xe5\xa5\x97\xe9\xa4\x90" + std::to_string(p) + "\" enable=\"1\">\r\n";
    const char* fields[] = {"Volume", "VolumeUnit", "Fee", "FeeUnit", "Step", "StepUnit", "Price", "PriceUnit",
                            "SettleDay", "Time", "TimeUnit"};
    for (const char* f : fields)
      s += std::string("<") + f + ">" + std::to_string(p * 7 % 1000) + "</" + f + ">\r\n";
    s += "<Connections><Conn>GPRS</Conn><Conn>CMNET</Conn></Connections>\r\n</profile>\r\n";
  }
  s += "</profiles>\r\n";
  return s;
}

const std::string& Doc(int which) {
  static const std::string big = BookmarkDocument(5 << 20);
  static const std::string small = ProfilesDocument(50 << 10);
  return which == 0 ? big : small;
}

struct Parsers {
  CXmlStore store;
  pugi::xml_document pugi;
  XML_Parser expat = XML_ParserCreate("UTF-8");
  ~Parsers() { XML_ParserFree(expat); }

  bool Store(const std::string& d) {
    store.ParseUtf8(d);
    return store.IsWellFormed();
  }
  bool Pugi(const std::string& d) {
    return pugi.load_buffer(d.data(), d.size(), pugi::parse_default, pugi::encoding_utf8);
  }
  bool Expat(const std::string& d) {
    XML_ParserReset(expat, "UTF-8");
    XML_SetElementHandler(expat, [](void*, const XML_Char*, const XML_Char**) {}, [](void*, const XML_Char*) {});
    XML_SetCharacterDataHandler(expat, [](void*, const XML_Char*, int) {});
    return XML_Parse(expat, d.data(), static_cast<int>(d.size()), 1) == XML_STATUS_OK;
  }
};

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

void BM_Rounds(benchmark::State& state) {
  const std::string& d = Doc(static_cast<int>(state.range(0)));
  Parsers p;
  if (!p.Store(d) || !p.Pugi(d) || !p.Expat(d)) {
    state.SkipWithError("a parser rejected the document");
    return;
  }
  std::vector<double> ratioStore, ratioExpat;
  double tStore = 0, tPugi = 0, tExpat = 0;
  int round = 0;
  for (auto _ : state) {
    double t[3] = {};
    for (int k = 0; k < 3; ++k) {
      const int which = (k + round) % 3;
      const auto t0 = std::chrono::steady_clock::now();
      bool ok = which == 0 ? p.Store(d) : which == 1 ? p.Pugi(d) : p.Expat(d);
      benchmark::DoNotOptimize(ok);
      t[which] = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    ++round;
    ratioStore.push_back(t[1] / t[0]);
    ratioExpat.push_back(t[1] / t[2]);
    tStore += t[0];
    tPugi += t[1];
    tExpat += t[2];
  }
  const double mb = static_cast<double>(d.size()) * round / 1e6;
  state.counters["ratio_store"] = Median(ratioStore);
  state.counters["ratio_expat"] = Median(ratioExpat);
  state.counters["MBps_store"] = mb / tStore;
  state.counters["MBps_pugi"] = mb / tPugi;
  state.counters["MBps_expat"] = mb / tExpat;
}
BENCHMARK(BM_Rounds)->Arg(0)->Arg(1)->ArgNames({"doc"})->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_StoreParse(benchmark::State& state) {
  const std::string& d = Doc(static_cast<int>(state.range(0)));
  Parsers p;
  for (auto _ : state) benchmark::DoNotOptimize(p.Store(d));
  state.SetBytesProcessed(static_cast<std::int64_t>(d.size()) * state.iterations());
}
BENCHMARK(BM_StoreParse)->Arg(0)->Arg(1)->ArgNames({"doc"})->Unit(benchmark::kMillisecond);

// 1,000 elements appended at the end of the 5 MB document and removed again;
// the time per iteration divided by 2,000 is the cost of one edit.
void BM_EditsAtTheEnd(benchmark::State& state) {
  CXmlStore xml;
  xml.ParseUtf8(Doc(0));
  xml.FindSibling(u"Favourite");
  for (auto _ : state) {
    for (int i = 0; i < 1000; ++i) xml.AppendElement(u"link", u"http://wap.example.com/", CXmlStore::kAsChild);
    xml.Descend();
    for (int i = 0; i < 1000; ++i) xml.RemoveElement();
    xml.Ascend();
  }
  state.counters["per_edit"] =
      benchmark::Counter(2000, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_EditsAtTheEnd)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
