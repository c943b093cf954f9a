/*
 * Defines the anchor table of each screen as a run of AnchorEntry rows closed by kEnd. A row names
 * a control id, up to four neighbouring ids in its left, top, right and bottom columns (0 where
 * none is given), and its flags. The same control may appear in more than one row: Line rows add
 * sizing to a control another row places, and some tables place a control a second time against
 * neighbours placed in between. The ids are those the dialogs give their controls, so the same id
 * can stand for different controls in different tables.
 */
#include "ui/layout/DialogTables.h"

namespace {
// These one- and two-letter aliases keep each row within the column layout shown below.
constexpr std::uint32_t P = kAnchorPlace;
constexpr std::uint32_t S = kAnchorSize;
constexpr std::uint32_t SH = kStretchH, SV = kStretchV, CH = kCentreH, CV = kCentreV;
constexpr std::uint32_t R = kAlignRight, B = kAlignBottom;
// Tables are passed around as bare pointers, so each must end with this row that carries
// kAnchorEnd.
constexpr AnchorEntry kEnd{0, 0, 0, 0, 0, kAnchorEnd};
// A separator: the width it has, one pixel high.
constexpr AnchorEntry Line(std::uint32_t id) { return {id, 0, 0, 0, 1, S | kKeepWidth}; }
}  // namespace

//                                     id    left  top   right bottom flags
const AnchorEntry kLayoutAboutCheckNew[] = {
    {8262, 0, 0, 0, 0, P | SH},
    {8261, 0, 0, 0, 0, P | B},
    {8264, 0, 0, 0, 0, P | R | B},
    {8263, 0, 8262, 0, 8264, P | SH | SV},
    kEnd};

// Each control names the control above it in its top column, and 8273 and 8274 also name the
// control to their left, so they sit beside 8277 and 8278.
const AnchorEntry kLayoutAboutContect[] = {
    {8276, 0, 0, 0, 0, P | SH},
    {8277, 0, 8276, 0, 0, P},
    {8273, 8277, 8276, 0, 0, P},
    {8278, 0, 8277, 0, 0, P},
    {8274, 8278, 8277, 0, 0, P},
    {8279, 0, 8278, 0, 0, P | SH},
    {8275, 0, 8279, 0, 0, P},
    {8280, 0, 8275, 0, 0, P | SH},
    kEnd};

const AnchorEntry kLayoutAboutFeedback[] = {
    {8212, 0, 0, 0, 0, P | SH},
    {8292, 0, 8212, 0, 0, P | SH},
    {8293, 0, 8292, 0, 0, P},
    {8294, 8293, 8292, 0, 0, P | SH},
    {8291, 0, 8293, 0, 0, P | R},
    {8295, 0, 8293, 8291, 0, P | SH},
    kEnd};

// Every row but the Line carries CH. The page's group centring comes from kAboutMainCentring in
// DialogTables.h.
const AnchorEntry kLayoutAboutMain[] = {
    {8215, 0, 0, 0, 0, P | CH},
    {8281, 0, 8215, 0, 0, P | SH},
    Line(8281),
    {8262, 0, 8281, 0, 0, P | CH},
    {8289, 0, 8262, 0, 0, P | CH},
    {8290, 0, 8289, 0, 0, P | CH},
    {8288, 0, 8290, 0, 0, P | CH},
    kEnd};

// The ids match CSelShowDlg: its title, then its check list stretched both ways below the title.
const AnchorEntry kLayoutSelShowDlg[] = {
    {8212, 0, 0, 0, 0, P | SH},
    {8325, 0, 8212, 0, 0, P | SH | SV},
    kEnd};

const AnchorEntry kLayoutSetupMainShow[] = {
    {8212, 0, 0, 0, 0, P | SH},
    {8321, 0, 8212, 0, 0, P | R},
    {8322, 0, 8321, 0, 0, P | R},
    {8323, 0, 8322, 0, 0, P | R},
    {8324, 0, 8323, 0, 0, P | R},
    {8320, 0, 8212, 8321, 0, P | SH | SV},
    kEnd};

const AnchorEntry kLayoutSetupNotification[] = {
    {8212, 0, 0, 0, 0, P | SH},
    {8326, 0, 8212, 0, 0, P | SH},
    {8327, 0, 8326, 0, 0, P | SH},
    {8328, 0, 8327, 0, 0, P | SH},
    kEnd};

// The ids match CSetupAlarm. Each alarm has a full-width check box, then a line of three controls:
// the unit right-aligned, the value naming the unit in its right column, and the stretching label
// naming the value.
const AnchorEntry kLayoutSetupAlarm[] = {
    {8212, 0, 0, 0, 0, P | SH},
    {8330, 0, 8212, 0, 0, P | SH},
    {8333, 0, 8330, 0, 0, P | R},
    {8332, 0, 8330, 8333, 0, P | R},
    {8331, 0, 8330, 8332, 0, P | SH},
    {8334, 0, 8331, 0, 0, P | SH},
    {8337, 0, 8334, 0, 0, P | R},
    {8336, 0, 8334, 8337, 0, P | R},
    {8335, 0, 8334, 8336, 0, P | SH},
    kEnd};

const AnchorEntry kLayoutSetupSystemEx[] = {
    {8307, 0, 0, 0, 0, P},
    {8306, 0, 8307, 0, 0, P | R},
    {8308, 0, 8307, 8306, 0, P | SH},
    {8309, 0, 8308, 0, 0, P | SH},
    {8310, 0, 8309, 0, 0, P | SH},
    {4864, 0, 8310, 0, 0, P | SH},
    {8311, 0, 4864, 0, 0, P | SH},
    {8312, 0, 8311, 0, 0, P | SH},
    {8313, 0, 8312, 0, 0, P | SH},
    kEnd};

const AnchorEntry kLayoutSetupToday[] = {
    {8212, 0, 0, 0, 0, P | SH},
    {8226, 0, 8212, 8321, 0, P},
    {8321, 0, 8226, 0, 0, P | R},
    {8322, 0, 8321, 0, 0, P | R},
    {8323, 0, 8322, 0, 0, P | R},
    {8324, 0, 8323, 0, 0, P | R},
    {8292, 0, 8324, 0, 0, P | R},
    {8320, 0, 8226, 8321, 0, P | SH | SV},
    kEnd};

// 8294 names three neighbours (top 8212, right 8472, bottom 8482) and is flagged for vertical
// centring, while the other controls are stacked below the title.
const AnchorEntry kLayoutTodayConfigDlg[] = {
    {8212, 0, 0, 0, 0, P | SH},
    {8472, 0, 8212, 0, 0, P | SH},
    {8482, 0, 8472, 0, 0, P | SH},
    {8480, 0, 8482, 0, 0, P | SH},
    {8481, 0, 8480, 0, 0, P | SH},
    {8473, 0, 8481, 0, 0, P | SH},
    {8294, 0, 8212, 8472, 8482, P | CV},
    kEnd};

// 8497 names 8212 as its top and carries B. The list 8325 names 8212 as its top and 8497 as its
// bottom, and stretches both ways.
const AnchorEntry kLayoutDetailDlg[] = {
    {8212, 0, 0, 0, 0, P | SH},
    {8497, 0, 8212, 0, 0, P | SH | B},
    {8325, 0, 8212, 0, 8497, P | SH | SV},
    kEnd};

const AnchorEntry kLayoutResolutionCompare[] = {
    {8212, 0, 0, 0, 0, P | SH},
    Line(8213),
    {8213, 0, 8212, 0, 0, P | SH},
    {8491, 0, 0, 0, 0, P | SH | B},
    {8490, 0, 8213, 0, 8491, P | SH | SV},
    kEnd};

// Two blocks of the same shape, split by the separator 8213. Each has a stretching row beside two
// right-aligned controls stacked one above the other.
const AnchorEntry kLayoutTimeRangeDlg[] = {
    {8212, 0, 0, 0, 0, P | SH},
    {8483, 0, 8212, 0, 0, P | R},
    {8484, 0, 8483, 0, 0, P | R},
    {8276, 0, 8212, 8483, 0, P | SH},
    Line(8213),
    {8213, 0, 8484, 0, 0, P | SH},
    {8485, 0, 8213, 0, 0, P | R},
    {8486, 0, 8485, 0, 0, P | R},
    {8277, 0, 8213, 8485, 0, P | SH},
    kEnd};

const AnchorEntry kLayoutBrowseFolderDlg[] = {
    {8212, 0, 0, 0, 0, P | SH},
    {2, 0, 8212, 0, 0, P | R},
    {8304, 0, 8212, 2, 0, P | SH},
    {8297, 0, 8304, 0, 0, P | SH | SV},
    kEnd};

// 8215 is placed first below 8212, then placed again with both centring flags against 8212, 8216
// and 8224, which are placed in between.
const AnchorEntry kLayoutMainWindowEntry[] = {
    {8212, 0, 0, 0, 0, P | SH},
    {8215, 0, 8212, 0, 0, P},
    {8216, 8215, 8212, 0, 0, P},
    {8217, 8216, 8212, 0, 0, P | SH},
    {8224, 0, 8216, 0, 0, P | SH},
    {8215, 0, 8212, 8216, 8224, P | CH | CV},
    {8214, 0, 8224, 0, 0, P},
    {8213, 0, 8214, 0, 0, P | SH},
    Line(8213),
    {8225, 0, 8213, 0, 0, P},
    {8226, 8225, 8213, 0, 0, P | SH},
    {8227, 0, 8225, 0, 0, P},
    {8228, 8227, 8225, 0, 0, P | SH},
    kEnd};

// 8232 and 8230 each get a second row that names 8242 and 8241 or 8224, controls placed only after
// their first rows.
const AnchorEntry kLayoutMainWindowResolution[] = {
    Line(8213),
    {8212, 0, 0, 0, 0, P | SH},
    {8229, 0, 8212, 0, 0, P | SH},
    {8240, 0, 8229, 0, 0, P | SH},
    {8231, 0, 8240, 0, 0, P | SH},
    {8234, 0, 8231, 0, 0, P | SH},
    {8213, 0, 8234, 0, 0, P | SH},
    {8233, 0, 8213, 0, 0, P | SH | SV},
    {8232, 0, 8213, 0, 0, P | SH},
    {8230, 0, 8232, 0, 0, P},
    {8241, 8230, 8232, 0, 0, P},
    {8243, 8241, 8232, 0, 0, P | SH},
    {8224, 0, 8241, 0, 0, P | SH},
    {8242, 8241, 8213, 0, 0, P},
    {8232, 0, 8213, 8242, 0, P | SH},
    {8230, 0, 8232, 8241, 8224, P | CH | CV},
    kEnd};

// The rows build upward: each later row names the previous control in its bottom column, and all
// three carry CH.
const AnchorEntry kLayoutMainWindowWelcome[] = {
    {8258, 0, 0, 0, 0, P | CH | B},
    {8259, 0, 0, 0, 8258, P | SH | CH | B},
    {8260, 0, 0, 0, 8259, P | CH | CV},
    kEnd};

// The three buttons carry R and B, and each names the previous one in its right column. The list
// 8339 spans from 8212 down to 8338.
const AnchorEntry kLayoutResolutionLister[] = {
    {8212, 0, 0, 0, 0, P | SH},
    {8338, 0, 0, 0, 0, P | R | B},
    {8292, 0, 0, 8338, 0, P | R | B},
    {8324, 0, 0, 8292, 0, P | R | B},
    {8339, 0, 8212, 0, 8338, P | SH | SV},
    kEnd};

const AnchorEntry kLayoutResolutionName[] = {
    {8212, 0, 0, 0, 0, P | SH},
    {8293, 0, 8212, 0, 0, P | SH},
    {8294, 0, 8293, 0, 0, P | SH},
    {8448, 0, 8294, 0, 0, P | SH},
    {8341, 0, 8448, 0, 0, P | SV | R},
    {8340, 0, 8448, 8341, 0, P | SH},
    {8449, 0, 8340, 0, 0, P | SH},
    {8343, 0, 8449, 0, 0, P | R},
    {8342, 0, 8449, 8343, 0, P | SH},
    {8450, 0, 8342, 0, 0, P | SH},
    {8345, 0, 8450, 0, 0, P | R},
    {8344, 0, 8450, 8345, 0, P | SH},
    kEnd};

// Each line has its rightmost control flagged SV with R, and the others name their right
// neighbour. Later lines name a control of an earlier line as their top.
const AnchorEntry kLayoutResolutionProperty[] = {
    {8212, 0, 0, 0, 0, P | SH},
    {8454, 0, 8212, 0, 0, P | SV | R},
    {8453, 0, 8212, 8454, 0, P | R},
    {8452, 0, 8212, 8453, 0, P | SH},
    {8456, 0, 8453, 0, 0, P | SV | R},
    {8455, 0, 8453, 8456, 0, P | R},
    {8465, 0, 8455, 0, 0, P | SV | R},
    {8464, 0, 8455, 8465, 0, P | R},
    {8457, 0, 8455, 8464, 0, P | SH},
    {8467, 0, 8464, 0, 0, P | SV | R},
    {8466, 0, 8464, 8467, 0, P | R},
    {8468, 0, 8466, 0, 0, P | SV | R},
    {8469, 0, 8466, 8468, 0, P | SH},
    {8482, 0, 8469, 0, 0, P | R},
    {8480, 0, 8469, 8482, 0, P | R},
    {8481, 0, 8469, 8480, 0, P | SH},
    {8485, 0, 8480, 0, 0, P | R},
    {8483, 0, 8480, 8485, 0, P | R},
    {8484, 0, 8480, 8483, 0, P | SH},
    kEnd};

// A title, a row stretched across below it, and 8451 filling the space below both ways.
const AnchorEntry kLayoutResolutionSelConn[] = {
    {8212, 0, 0, 0, 0, P | SH},
    {8259, 0, 8212, 0, 0, P | SH},
    {8451, 0, 8259, 0, 0, P | SH | SV},
    kEnd};
