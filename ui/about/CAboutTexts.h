// What the About pages say about the maker: deployment texts, kept in one
// place so that a deployment changes them here only.
#pragma once

inline constexpr char16_t kAboutSheetTitle[] = u"关于 Bytrove";
inline constexpr char16_t kAboutVersionText[] = u"版本 3.03 BETA1";
inline constexpr char16_t kAboutProductLine[] = u"Bytrove 手机上网流量统计";
inline constexpr char16_t kAboutNotice[] = u"本软件为免费软件，欢迎使用和传播。\n版权所有 © Bytrove 工作室";
inline constexpr char16_t kAboutWebSite[] = u"www.bytrove.example";

inline constexpr char16_t kContactIntro[] = u"如有问题、建议和意见，可通过以下方式与我们取得联系：";
inline constexpr char16_t kContactForumLabel[] = u"论坛：";
inline constexpr char16_t kContactForum[] = u"bbs.bytrove.example";
inline constexpr char16_t kContactMailLabel[] = u"E-mail：";
inline constexpr char16_t kContactMail[] = u"support@bytrove.example";
inline constexpr char16_t kContactChannels[] = u"您也可以在软件主页留言，或通过论坛的产品专区反馈。\n软件主页：";
inline constexpr char16_t kContactHome[] = u"soft.bytrove.example";
inline constexpr char16_t kContactBusiness[] = u"商务合作：bd@bytrove.example";
