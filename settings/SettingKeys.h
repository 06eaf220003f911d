// Every named value of the configuration file's root element, in one place
// (the file's recent files and placement are in MainFormConfigs): a text's
// key by its name, a truth value's or a number's with its default. A missing
// attribute means the value's default; the accessors are TSettings'
// (Settings.h).
#pragma once

// The key of a truth value or of an integer, and the value's default.
struct TBoolKey {
    const char* Name;
    bool Default;
};
struct TIntKey {
    const char* Name;
    int Default;
};

// The folder of RFC files, shared by Select RFC, Search RFCs, the links, the
// information bar, the errata and the collection's sync.
inline constexpr const char* CRFCDirectoryAttribute = "RFCDirectory";
// The contents and text panes' layout.
inline constexpr const char* CSplitAttribute = "split";
// The Select RFC dialog's size.
inline constexpr const char* CSelectRFCWidthAttribute = "SelectRFCWidth";
inline constexpr const char* CSelectRFCHeightAttribute = "SelectRFCHeight";
// The Search RFCs window's placement (Qt's saved geometry, base64).
inline constexpr const char* CSearchRFCPlacementAttribute = "SearchRFCPlacement";
// View menu: the information bar shown, All Headings (every heading in the
// contents, as the numbered-sections rules miss appendices and take list
// items for sections), the errata pane and its rejected errata, dark colours.
inline constexpr TBoolKey CRFCInformationKey{"RFCInformation", true};
inline constexpr TBoolKey CAllHeadingsKey{"AllHeadings", true};
inline constexpr TBoolKey CErrataPaneKey{"errataPane", false};
inline constexpr TBoolKey CErrataShowRejectedKey{"errataShowRejected", false};
inline constexpr TBoolKey CDarkColoursKey{"darkColours", false};
// The text's zoom in percent (by default the text at actual size) and font.
inline constexpr TIntKey CZoomKey{"zoom", 100};
inline constexpr const char* CTextFontAttribute = "textFont";
inline constexpr const char* CTextFontSizeAttribute = "textFontSize";
// The open tabs kept for the next start (RestoreTabs: on unless "false").
inline constexpr const char* CRestoreTabsAttribute = "RestoreTabs";
inline constexpr const char* CTabsAttribute = "tabs";
inline constexpr TIntKey CCurrentTabKey{"currentTab", 0};
// The collection's sync: the rsync source and the web site.
inline constexpr const char* CRsyncSourceAttribute = "RsyncSource";
inline constexpr const char* CRFCSiteAttribute = "RFCSite";
