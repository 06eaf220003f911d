// The View menu's "All Headings" item: which headings the contents tree
// holds, kept in the configuration as the root attribute "AllHeadings".
#pragma once

#include <QObject>

#include "document/Contents.h"

class TSettings;

class QAction;
class QMenu;
class QWidget;

class TContentsOption final : public QObject {
    Q_OBJECT
public:
    // A checkable item "All &Headings" (object name "ViewAllHeadings"),
    // owned by Window, CAllHeadingsKey.Default.
    explicit TContentsOption(QWidget& Window);
    TContentsOption(const TContentsOption&) = delete;
    TContentsOption& operator=(const TContentsOption&) = delete;

    QAction* Item() const { return FItem; }
    void AddViewItem(QMenu& Menu) const;

    // The rules the contents tree is built by: all headings while the item is checked.
    TContentsMode Mode() const;

    // Reads the item's state from Settings (CAllHeadingsKey.Default when the
    // value is missing or no truth value; a stored value is kept); ModeChanged
    // is not emitted.
    void Restore(TSettings& Settings);
    // Writes the item's state to Settings.
    void Store(TSettings& Settings) const;

signals:
    // The user switched the item (the window builds the contents again; its
    // slot must let no exception out).
    void ModeChanged();

private:
    QAction* FItem = nullptr;
};
