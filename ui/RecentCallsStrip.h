#pragma once

#include <QList>
#include <QWidget>

class QLabel;
class QTimer;

// The last calls on the public display, newest first: ticket number and analysis type, one row
// each. The newest number blinks a few times when it comes, so that a patient who looks up late
// sees which one is new.
class RecentCallsStrip : public QWidget {
    Q_OBJECT
public:
    static constexpr int rowCount = 4;
    static constexpr int blinkToggles = 6; // three blinks
    static constexpr int blinkIntervalMs = 350;

    explicit RecentCallsStrip(QWidget* parent = nullptr);

    // A new call goes on top; the same call as the newest (a recall) adds nothing.
    void addCall(const QString& ticket, const QString& analysis);
    // One step of the newest number's blinking; the timer calls it.
    void blinkStep();

    QStringList tickets() const;
    const QList<QLabel*>& numberLabels() const { return numbers; }
    const QList<QLabel*>& analysisLabels() const { return analyses; }
    QTimer* blinkTimer() const { return blink; }
    bool newestShown() const { return blinkLeft % 2 == 0; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void showCalls();

    struct Call {
        QString ticket;
        QString analysis;
    };
    QList<Call> calls;
    QList<QLabel*> numbers;
    QList<QLabel*> analyses;
    QTimer* blink = nullptr;
    int blinkLeft = 0;
};
