#include "app/ContentsOption.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

#include "settings/SettingValues.h"

TContentsOption::TContentsOption(QWidget& Window) : FItem(new QAction(QStringLiteral("All &Headings"), &Window))
{
    FItem->setObjectName(QStringLiteral("ViewAllHeadings"));
    FItem->setCheckable(true);
    FItem->setChecked(CAllHeadingsByDefault);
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

void TContentsOption::Restore(TSettingValues& Settings)
{
    FItem->setChecked(Settings.GetBool(CAllHeadingsAttribute, CAllHeadingsByDefault));
}

void TContentsOption::Store(const IXmlElement& Root) const
{
    Root->SetBoolAttribute(CAllHeadingsAttribute, FItem->isChecked());
}
