// calllist: creates a demo call-list database and stands in for the registration program that
// fills the call list.

#include "CallListWriter.h"
#include "CallsCommands.h"
#include "DemoCalls.h"
#include "DemoVisits.h"
#include "store/CallsTable.h"
#include "VisitCode.h"
#include "store/Connection.h"
#include "store/DbError.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QThread>
#include <cstdio>

namespace {

constexpr int demoVisitCount = 60;

// A busy morning on `date`: about sixty visits from 07:30, the first ones served by two desks
// until 09:10 (with their calls in the calls table when it exists), and a few visits the day
// before and the day after.
void fillDemo(store::Connection& connection, CallListWriter& writer, QDate date) {
    DemoVisits visits(20261211);
    DemoDesks desks(QDateTime(date, QTime(9, 10)), 20261212);
    const bool recordCalls = store::CallsTable(connection).exists();
    PastCallWriter calls(connection);
    QDateTime arrival(date, QTime(7, 30));
    for (int ticket = 1; ticket <= demoVisitCount; ++ticket) {
        std::vector<CallListRow> rows = visits.visit(date, ticket, arrival);
        const std::vector<store::CallRecord> made = desks.serve(rows, arrival);
        for (const CallListRow& row : rows)
            writer.insert(row);
        for (const store::CallRecord& call : made)
            if (recordCalls)
                calls.insert(call);
        arrival = arrival.addSecs(90 + (ticket * 37) % 120);
    }
    for (const QDate other : {date.addDays(-1), date.addDays(1)}) {
        for (int ticket = 1; ticket <= 4; ++ticket) {
            for (CallListRow row :
                 visits.visit(other, ticket, QDateTime(other, QTime(8, ticket)))) {
                if (other < date)
                    row.VALIDE = QStringLiteral("True");
                writer.insert(row);
            }
        }
    }
}

void addVisits(CallListWriter& writer, DemoVisits& visits, QDate date, int count) {
    const int first = writer.visitCount(date) + 1;
    for (int ticket = first; ticket < first + count; ++ticket) {
        const QDateTime now(date, QTime::currentTime());
        for (const CallListRow& row : visits.visit(date, ticket, now))
            writer.insert(row);
        std::printf("visite %d ajoutée (%s)\n", ticket, qPrintable(date.toString(Qt::ISODate)));
        std::fflush(stdout);
    }
}

int run(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Crée une base de démonstration de la liste d'appel et la remplit comme le "
                       "logiciel d'enregistrement.\n"
                       "  create <base>              crée la base, la table LISTE_TIRVO et "
                       "la table des appels\n"
                       "  create-calls <base>        ajoute la table des appels (statistiques)\n"
                       "  drop-calls <base>          supprime la table des appels\n"
                       "  demo <base>                crée la base si besoin et y met une matinée\n"
                       "  add <base> --visits N      ajoute N visites\n"
                       "  feed <base> --every S      ajoute une visite toutes les S secondes"));
    parser.addHelpOption();
    parser.addPositionalArgument(
        QStringLiteral("commande"),
        QStringLiteral("create, create-calls, drop-calls, demo, add ou feed"));
    parser.addPositionalArgument(QStringLiteral("base"),
                                 QStringLiteral("chemin ou serveur:chemin"));
    const QCommandLineOption dateOption(QStringLiteral("date"), QStringLiteral("date des visites"),
                                        QStringLiteral("aaaa-mm-jj"));
    const QCommandLineOption visitsOption(QStringLiteral("visits"),
                                          QStringLiteral("nombre de visites"), QStringLiteral("N"),
                                          QStringLiteral("1"));
    const QCommandLineOption everyOption(QStringLiteral("every"),
                                         QStringLiteral("secondes entre deux visites"),
                                         QStringLiteral("S"), QStringLiteral("30"));
    parser.addOptions({dateOption, visitsOption, everyOption});
    parser.process(arguments);

    const QStringList positional = parser.positionalArguments();
    if (positional.size() != 2) {
        std::fputs(qPrintable(parser.helpText()), stderr);
        return 2;
    }
    const QString command = positional.at(0);
    const QDate date = parser.isSet(dateOption)
                           ? QDate::fromString(parser.value(dateOption), Qt::ISODate)
                           : QDate::currentDate();
    if (!date.isValid()) {
        std::fprintf(stderr, "calllist: date invalide\n");
        return 2;
    }
    // Checked before the database is touched: a bad value is an error, never a silent default.
    const std::optional<int> count = visitCount(parser.value(visitsOption));
    const std::optional<int> intervalMs = feedIntervalMs(parser.value(everyOption));
    if (!count || !intervalMs) {
        std::fprintf(stderr, "calllist: valeur invalide pour --%s : %s\n",
                     count ? "every" : "visits",
                     qPrintable(parser.value(count ? everyOption : visitsOption)));
        return 2;
    }

    store::Connection connection;
    connection.setDatabase(positional.at(1));
    if (isCallsCommand(command))
        return runCallsCommand(command, connection);
    if (command == QLatin1String("create")) {
        connection.create();
        CallListWriter(connection).createTable();
        createCallsTable(connection);
    } else if (command == QLatin1String("demo")) {
        // A demo database is made once: an existing one is filled again only if asked anew.
        try {
            connection.open();
        } catch (const store::DbError&) {
            connection.create();
            CallListWriter(connection).createTable();
            createCallsTable(connection);
        }
    } else {
        connection.open();
    }
    CallListWriter writer(connection);
    DemoVisits visits(quint32(QDateTime::currentSecsSinceEpoch()));

    if (command == QLatin1String("create"))
        return 0;
    if (command == QLatin1String("demo")) {
        // Run at every start of the demo: the morning is added once per day.
        if (writer.visitCount(date) == 0)
            fillDemo(connection, writer, date);
        return 0;
    }
    if (command == QLatin1String("add")) {
        addVisits(writer, visits, date, *count);
        return 0;
    }
    if (command == QLatin1String("feed")) {
        for (;;) {
            addVisits(writer, visits, QDate::currentDate(), 1);
            QThread::msleep(ulong(*intervalMs));
        }
    }
    std::fprintf(stderr, "calllist: commande inconnue : %s\n", qPrintable(command));
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    try {
        return run(application.arguments());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "calllist: %s\n", error.what());
        return 1;
    }
}
