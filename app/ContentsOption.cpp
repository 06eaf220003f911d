#include "app/ContentsOption.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

#include "settings/SettingValues.h"

TContentsOption::TContentsOption(QWidget& Window, std::function<void()> OnChange)
    : FItem(new QAction(QStringLiteral("All &Headings"), &Window))
{
    FItem->setObjectName(QStringLiteral("ViewAllHeadings"));
    FItem->setCheckable(true);
    FItem->setChecked(CAllHeadingsByDefault);
    QObject::connect(FItem, &QAction::triggered, FItem, [OnChange = std::move(OnChange)] {
        if (OnChange)
            OnChange();
    });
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
