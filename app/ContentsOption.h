// The View menu's "All Headings" item: which headings the contents tree
// holds, kept in the configuration as the root attribute "AllHeadings".
#pragma once

#include <QObject>

#include "document/Contents.h"
#include "xml/XmlNodes.h"
#include "settings/SettingKeys.h"

class TSettingValues;

class QAction;
class QMenu;
class QWidget;

// The item's state in a configuration without the attribute: every heading,
// as the numbered-sections rules miss appendices and take list items for sections.
inline constexpr bool CAllHeadingsByDefault = true;

class TContentsOption final : public QObject {
    Q_OBJECT
public:
    // A checkable item "All &Headings" (object name "ViewAllHeadings"),
    // owned by Window, CAllHeadingsByDefault.
    explicit TContentsOption(QWidget& Window);
    TContentsOption(const TContentsOption&) = delete;
    TContentsOption& operator=(const TContentsOption&) = delete;

    QAction* Item() const { return FItem; }
    void AddViewItem(QMenu& Menu) const;

    // The rules the contents tree is built by: all headings while the item is checked.
    TContentsMode Mode() const;

    // Reads the item's state from Settings (CAllHeadingsByDefault when the
    // value is missing or no truth value; a stored value is kept); ModeChanged
    // is not emitted.
    void Restore(TSettingValues& Settings);
    // Writes the item's state to Root.
    void Store(const IXmlElement& Root) const;

signals:
    // The user switched the item (the window builds the contents again; its
    // slot must let no exception out).
    void ModeChanged();

private:
    QAction* FItem = nullptr;
};
