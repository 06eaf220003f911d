/*
 * Keeps the choice of headings solely in the check state of one menu action, which Mode and Store
 * read and Restore sets, so no second copy can differ from the menu.
 */
#include "app/ContentsOption.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

#include "settings/Settings.h"

TContentsOption::TContentsOption(QWidget& Window) : FItem(new QAction(QStringLiteral("All &Headings"), &Window))
{
    FItem->setObjectName(QStringLiteral("ViewAllHeadings"));
    FItem->setCheckable(true);
    FItem->setChecked(CAllHeadingsKey.Default);
    // Unlike toggled, triggered is not emitted by setChecked, which keeps Restore silent.
    connect(FItem, &QAction::triggered, this, &TContentsOption::ModeChanged);
}

void TContentsOption::AddViewItem(QMenu& Menu) const
{
    Menu.addAction(FItem);
}

TContentsMode TContentsOption::Mode() const
{
    return FItem->isChecked() ? TContentsMode::cmAllHeadings : TContentsMode::cmSections;
}

void TContentsOption::Restore(TSettings& Settings)
{
    FItem->setChecked(Settings.Get(CAllHeadingsKey));
}

void TContentsOption::Store(TSettings& Settings) const
{
    Settings.Set(CAllHeadingsKey, FItem->isChecked());
}
