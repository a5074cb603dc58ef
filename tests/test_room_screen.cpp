// The texts of the waiting-room screen and of the desk's public display: whatever the calls
// hold, every text is drawn whole or cut with "…" within its own box, and no text changes the
// window's size. Font metrics say what is drawn; no database.
#include "StationTestMain.h"
#include "platform/widgets/Fonts.h"
#include "platform/widgets/LineFitLabel.h"
#include "room/AnnouncementQueue.h"
#include "room/CallFollower.h"
#include "room/WaitingRoom.h"
#include "store/Connection.h"
#include "ui/RecentCallsStrip.h"
#include "ui/RoomWindow.h"

#include <QFontMetricsF>
#include <QLayout>
#include <QtTest>

using room::RoomCall;

namespace {

struct Texts {
    QString ticket;
    QString analysis;
    QString desk;
};

const QString longDesk =
    QStringLiteral("Salle de prélèvements du rez-de-chaussée, bureau du fond à gauche 2");

QString tenThousand() {
    QString text;
    while (text.size() < 10000)
        text += QStringLiteral("HÉMATOLOGIE ");
    return text.left(10000);
}

void layOut(QWidget& window, QSize size) {
    window.resize(size);
    window.layout()->activate();
    for (QLayout* inner : window.findChildren<QLayout*>())
        inner->activate();
}

// What the window's one-line texts look like as drawn.
struct Drawn {
    QStringList clipped; // beyond their box: never
    QStringList cut;     // ending in "…", by their start
};

// Every one-line text of the window: its width always within its box, and its letters' height
// unless drawn at the smallest size and cut.
Drawn drawnTexts(const QWidget& window) {
    Drawn drawn;
    for (const LineFitLabel* label : window.findChildren<LineFitLabel*>()) {
        if (!label->isVisibleTo(&window) || label->text().isEmpty())
            continue;
        const FittedText fitted = label->fitted();
        const QString line = fitted.lines.value(0);
        const QRect box = label->contentsRect();
        const QString whole = label->text().simplified();
        const bool cut = line != whole;
        if (QFontMetricsF(fitted.font).horizontalAdvance(line) > box.width() ||
            (!cut && QFontMetrics(fitted.font).tightBoundingRect(line).height() > box.height()))
            drawn.clipped << label->objectName() + QStringLiteral(": ") + whole.left(40);
        if (cut)
            drawn.cut << whole.left(40);
    }
    return drawn;
}

} // namespace

Q_DECLARE_METATYPE(Texts)

class TestRoomScreen : public QObject {
    Q_OBJECT

    // The room as appel-salle puts it together, given its calls directly.
    struct Room {
        store::Connection unopened;
        room::CallFollower follower{unopened};
        room::AnnouncementQueue queue{[](const RoomCall&) {}};
        room::WaitingRoom waiting{follower, queue, 6};
        RoomWindow window{waiting, 6, QStringLiteral("Laboratoire d'analyses médicales")};
        qint64 nextId = 1;

        void call(const Texts& texts, store::CallKind kind = store::CallKind::Call) {
            RoomCall c;
            c.id = nextId++;
            c.ticket = texts.ticket;
            c.analysis = texts.analysis;
            c.desk = texts.desk;
            c.moment = QDateTime::currentDateTime();
            c.kind = kind;
            const std::vector<RoomCall> calls{c};
            emit follower.callsRead(calls, c.spoken() ? calls : std::vector<RoomCall>());
        }
        void waitSpoken() { QTRY_VERIFY(!queue.busy() && queue.waiting() == 0); }
    };

private slots:
    void initTestCase() { registerStationFonts(); }

    void textsFit_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<Texts>("texts");
        // Texts expected drawn whole, at some size.
        QTest::addColumn<bool>("whole");
        const QList<QSize> sizes{QSize(1920, 1080), QSize(1280, 800)};
        for (const QSize size : sizes) {
            const QByteArray at =
                QByteArray::number(size.width()) + "x" + QByteArray::number(size.height()) + ": ";
            QTest::newRow((at + "68-character desk").constData())
                << size << Texts{QStringLiteral("12"), QStringLiteral("HÉMATO"), longDesk} << false;
            QTest::newRow((at + "10,000 characters").constData())
                << size << Texts{QStringLiteral("12"), tenThousand(), tenThousand()} << false;
            QTest::newRow((at + "line breaks").constData())
                << size
                << Texts{QStringLiteral("12"), QStringLiteral("HÉMATO\nBIOCHIMIE"),
                         QStringLiteral("Accueil\n\n\n\n\n\n2")}
                << true;
            QTest::newRow((at + "6-digit tickets").constData())
                << size
                << Texts{QStringLiteral("999999"), QStringLiteral("GLYCÉMIE"),
                         QStringLiteral("Prélèvement 2")}
                << true;
        }
    }

    // The room, after six calls of these texts: the window keeps the screen's size, and every
    // text is in its box; the tickets are whole.
    void textsFit() {
        QFETCH(QSize, size);
        QFETCH(Texts, texts);
        QFETCH(bool, whole);
        Room room;
        layOut(room.window, size);
        for (int i = 0; i < 6; ++i) {
            Texts made = texts;
            made.analysis += QString::number(i);
            room.call(made);
        }
        room.waitSpoken();
        layOut(room.window, size);
        QCOMPARE(room.window.size(), size);
        QVERIFY(room.window.minimumSizeHint().width() <= size.width());
        QVERIFY(room.window.minimumSizeHint().height() <= size.height());
        const Drawn drawn = drawnTexts(room.window);
        QVERIFY2(drawn.clipped.isEmpty(), qPrintable(drawn.clipped.join(u'|')));
        if (whole)
            QVERIFY2(drawn.cut.isEmpty(), qPrintable(drawn.cut.join(u'|')));
        // Tickets are never cut, nor the desk of 68 characters under the number.
        QVERIFY(!drawn.cut.contains(texts.ticket.simplified()));
        const auto* desk = room.window.findChild<LineFitLabel*>(QStringLiteral("deskLabel"));
        if (texts.desk == longDesk)
            QCOMPARE(desk->fitted().lines.value(0), QStringLiteral("Poste : ") + longDesk);

        // The desk's own display, with its strip of recent calls.
        PublicDisplay display;
        display.recentCallsStrip().show();
        layOut(display, size);
        for (int i = 0; i < RecentCallsStrip::rowCount; ++i)
            display.recentCallsStrip().addCall(texts.ticket, texts.analysis + QString::number(i));
        display.showTicket(texts.ticket, texts.analysis);
        layOut(display, size);
        QCOMPARE(display.size(), size);
        const Drawn onDisplay = drawnTexts(display);
        QVERIFY2(onDisplay.clipped.isEmpty(), qPrintable(onDisplay.clipped.join(u'|')));
        if (whole)
            QVERIFY2(onDisplay.cut.isEmpty(), qPrintable(onDisplay.cut.join(u'|')));
        QVERIFY(!onDisplay.cut.contains(texts.ticket.simplified()));
    }

    // Before the first call the room waits: the lab's name and the invitation in French and
    // Arabic in the number's place, no caption over an empty number.
    void waitsBeforeTheFirstCall() {
        Room room;
        layOut(room.window, QSize(1280, 800));
        QVERIFY(room.window.waitingShown());
        QVERIFY(room.window.shownTicket().isEmpty());
        const Drawn drawn = drawnTexts(room.window);
        QVERIFY2(drawn.clipped.isEmpty() && drawn.cut.isEmpty(),
                 qPrintable((drawn.clipped + drawn.cut).join(u'|')));
        room.call({QStringLiteral("7"), QStringLiteral("HÉMATO"), QStringLiteral("Accueil 1")});
        room.waitSpoken();
        QVERIFY(!room.window.waitingShown());
        QCOMPARE(room.window.shownTicket(), QStringLiteral("7"));
    }

    // A call un-validated while it is the number: the room waits again and does not list it,
    // not even when the next call comes; the call before stays listed.
    void unvalidatedCallLeavesTheScreen() {
        Room room;
        room.call({QStringLiteral("7"), QStringLiteral("HÉMATO"), QStringLiteral("Accueil 1")});
        room.call({QStringLiteral("8"), QStringLiteral("HÉMATO"), QStringLiteral("Accueil 1")});
        room.waitSpoken();
        QCOMPARE(room.window.shownTicket(), QStringLiteral("8"));
        room.call({QStringLiteral("8"), QStringLiteral("HÉMATO"), QStringLiteral("Accueil 1")},
                  store::CallKind::Unvalidation);
        QVERIFY(room.window.waitingShown());
        QVERIFY(!room.waiting.current());
        QCOMPARE(room.window.recentCallsStrip().tickets(), QStringList{QStringLiteral("7")});
        room.call({QStringLiteral("9"), QStringLiteral("HÉMATO"), QStringLiteral("Accueil 1")});
        room.waitSpoken();
        QCOMPARE(room.window.shownTicket(), QStringLiteral("9"));
        QCOMPARE(room.window.recentCallsStrip().tickets(), QStringList{QStringLiteral("7")});
    }

    // Tickets the room cannot say were never called out: not shown, not listed.
    void unspeakableTicketsAreNotShown() {
        Room room;
        room.call({QStringLiteral("7"), QStringLiteral("HÉMATO"), QStringLiteral("Accueil 1")});
        room.waitSpoken();
        for (const QString& ticket : {QStringLiteral("-5"), QStringLiteral("1000000"),
                                      QStringLiteral("99999999999999"), QString()})
            room.call({ticket, QStringLiteral("HÉMATO"), QStringLiteral("Accueil 1")});
        room.waitSpoken();
        QCOMPARE(room.window.shownTicket(), QStringLiteral("7"));
        QVERIFY(room.window.recentCallsStrip().tickets().isEmpty());
    }

    // After a quiet spell the number goes to the list and the room waits.
    void waitsAfterAQuietSpell() {
        Room room;
        room.waiting.setQuietMs(200);
        room.call({QStringLiteral("7"), QStringLiteral("HÉMATO"), QStringLiteral("Accueil 1")});
        room.waitSpoken();
        QCOMPARE(room.window.shownTicket(), QStringLiteral("7"));
        QTRY_VERIFY(room.window.waitingShown());
        QCOMPARE(room.window.recentCallsStrip().tickets(), QStringList{QStringLiteral("7")});
    }
};

STATION_TEST_MAIN(TestRoomScreen)
#include "test_room_screen.moc"
