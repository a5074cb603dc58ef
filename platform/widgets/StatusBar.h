#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>
#include <vector>

struct StatusPanel {
    QString text;
    int width = 50;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    QFont font;
    QColor color = Qt::black;
    // The last panel may take the width the others leave, so a message there stays readable.
    bool stretch = false;
    // The panel widens to its whole text out of the room the bar has beyond every panel's width
    // (taken before the stretching panel's), and is cut only when that room is not enough.
    bool growToText = false;
};

// A bar of panels of a set width, each with its own text, alignment, font and colour, painted on
// the bar's background colour without bevels. A text too long for its panel is cut at its end, and
// hovering over that panel shows it whole.
class StatusBar : public QWidget {
    Q_OBJECT
public:
    explicit StatusBar(QWidget* parent = nullptr);

    void setBackground(const QColor& color);
    int addPanel(const StatusPanel& panel);
    int panelCount() const { return int(panels.size()); }
    const StatusPanel& panel(int index) const { return panels.at(size_t(index)); }
    void setPanelText(int index, const QString& text);
    QString panelText(int index) const { return panel(index).text; }
    QRect panelRect(int index) const;
    int panelAt(QPoint pos) const; // -1 beside every panel
    // The text as the panel shows it: on one line, cut at its end with "…" when it is wider than
    // the panel, so that its first words stay readable.
    QString shownText(int index) const;
    // The full text of a panel that shows it cut, for the tooltip over that panel; else empty.
    QString panelToolTip(int index) const;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QRect textArea(int index) const;
    // Every panel's width as the bar lays them out now, growing panels widened.
    std::vector<int> panelWidths() const;

    std::vector<StatusPanel> panels;
    QColor background;
};
