#pragma once

#include <QList>
#include <QWidget>

class QBoxLayout;
class QLabel;
class QTimer;

// The last calls on the public display, newest first: ticket number and analysis type, one row
// each, and on the waiting-room screen the calling desk under the analysis. The newest number
// blinks a few times when it comes, so that a patient who looks up late sees which one is new.
class RecentCallsStrip : public QWidget {
    Q_OBJECT
public:
    static constexpr int rowCount = 4;
    static constexpr int blinkToggles = 6; // three blinks
    static constexpr int blinkIntervalMs = 350;

    explicit RecentCallsStrip(QWidget* parent = nullptr, int rows = rowCount);

    struct Call {
        QString ticket;
        QString analysis;
        QString desk; // empty on the station's display
    };

    // A new call goes on top; the same call as the newest (a recall) adds nothing.
    void addCall(const QString& ticket, const QString& analysis);
    // Takes that ticket's analysis off the list (an un-validation).
    void removeCall(const QString& ticket, const QString& analysis);
    // The whole list, newest first, as its owner keeps it; the newest blinks when it is new.
    void setCalls(const QList<Call>& newestFirst);
    // One step of the newest number's blinking; the timer calls it.
    void blinkStep();

    QStringList tickets() const;
    const QList<QLabel*>& numberLabels() const { return numbers; }
    const QList<QLabel*>& analysisLabels() const { return analyses; }
    const QList<QLabel*>& deskLabels() const { return desks; }
    QTimer* blinkTimer() const { return blink; }
    bool newestShown() const { return blinkLeft % 2 == 0; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void showCalls();
    // The number column as wide as the widest ticket needs, the texts the rest.
    void shareRows();

    void startBlinking();

    int rows;
    QList<Call> calls;
    QList<QLabel*> numbers;
    QList<QLabel*> analyses;
    QList<QLabel*> desks;
    QList<QBoxLayout*> lines;
    QTimer* blink = nullptr;
    int blinkLeft = 0;
};
