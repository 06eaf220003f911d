// Links in the text view: ranges of its text drawn in the palette's link
// colour (as formats of the lines' layouts, not of the document), underlined while the mouse is over them, with the pointing-hand
// cursor. A plain left click on one (not a drag), Enter with the caret or the
// whole selection in one,
// or the context menu's "Open Link" follows it; "Copy Link Target" puts its
// target text on the clipboard. What a link leads to is the owner's business:
// links are known here by their index only.
#pragma once

#include <QObject>
#include <QPoint>
#include <QString>

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

#include "controls/XRichEdits.h"

class QMenu;

class TTextLinks final : public QObject {
    Q_OBJECT
public:
    // Links for View, which must outlive this object; none at first.
    explicit TTextLinks(TCustomXRichEdit& View);
    ~TTextLinks() override;
    TTextLinks(const TTextLinks&) = delete;
    TTextLinks& operator=(const TTextLinks&) = delete;

    // Makes Ranges (in text order, not overlapping, within the view's text)
    // the links and draws them; the document's formats do not change. A
    // change of the view's text that is not a change of formats drops every link.
    void SetLinks(std::vector<TTextRange> Ranges);
    const std::vector<TTextRange>& Links() const { return FLinks; }

    // The link holding the character at Position, if any.
    std::optional<size_t> LinkAt(int Position) const;
    // The link under the point Pos of the view's viewport (over one of its
    // characters, not merely nearest to it), if any.
    std::optional<size_t> LinkAtPoint(QPoint Pos) const;
    // The link that Enter follows: the one holding the caret when nothing is
    // selected, else the one the whole selection lies within; none otherwise.
    std::optional<size_t> LinkAtCaret() const;
    // The link the mouse is over now, if any.
    std::optional<size_t> HoveredLink() const { return FHovered; }

    // The context menu for a request at Pos of the viewport: "Open Link" and
    // "Copy Link Target" (enabled over a link) above the view's own items.
    // Pos empty: a request from the keyboard, for the link at the caret.
    QMenu* CreateContextMenu(std::optional<QPoint> Pos);

    // A link is to be followed.
    std::function<void(size_t Index)> OnFollow;
    // A link is to be opened in a new tab: a middle click or Ctrl+click on it,
    // or the context menu's "Open Link in New Tab" (there while this is set).
    std::function<void(size_t Index)> OnFollowInNewTab;
    // The mouse came over a link, or left every link (none).
    std::function<void(std::optional<size_t> Index)> OnHover;
    // The text of a link's target, for "Copy Link Target".
    std::function<QString(size_t Index)> TargetText;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    // Draws the links in the link colour (Draw) or as plain text.
    void DrawLinks(bool Draw);
    void SetHovered(std::optional<size_t> Index);
    // Hovers the link under the mouse now, if the mouse is over the text.
    void HoverAtMouse();
    void ContentsChanged(int From, int Removed, int Added);
    // Follows Index after the current event is done (the view must first finish its own handling of it).
    void FollowLater(size_t Index);

    TCustomXRichEdit& FView;
    QWidget* FViewport;
    std::vector<TTextRange> FLinks;
    std::optional<size_t> FHovered;
    // The link under a left press that may become a click, and where the press was.
    std::optional<size_t> FPressed;
    QPoint FPressPos;
    // Whether that press asks for a new tab (middle button, or Ctrl with the left).
    bool FPressedForNewTab = false;
    bool FApplying = false;
};
