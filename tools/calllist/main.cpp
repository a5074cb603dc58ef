// calllist: creates a demo call-list database and stands in for the registration program that
// fills the call list.

#include "CallListWriter.h"
#include "CallsCommands.h"
#include "DemoCalls.h"
#include "DemoVisits.h"
#include "TriggerCommands.h"
#include "VisitCode.h"
#include "store/CallsTable.h"
#include "store/Connection.h"
#include "store/DbError.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QThread>
#include <cstdio>
#include <optional>
#include <variant>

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

// What the command line asks for, checked before the database is touched: a bad value is an
// error, never a silent default.
struct Request {
    QString command;
    QString database;
    QDate date;
    int visits = 1;
    int intervalMs = 30000;
};

const char* const help =
    "Crée une base de démonstration de la liste d'appel et la remplit comme le logiciel "
    "d'enregistrement.\n"
    "  create <base>              crée la base, la table LISTE_TIRVO avec ses index et son "
    "déclencheur, et la table des appels\n"
    "  create-calls <base>        ajoute la table des appels (statistiques)\n"
    "  drop-calls <base>          supprime la table des appels\n"
    "  trigger-install <base>     installe le déclencheur qui avertit les postes\n"
    "  trigger-remove <base>      retire ce déclencheur\n"
    "  demo <base>                crée la base si besoin et y met une matinée\n"
    "  add <base> --visits N      ajoute N visites\n"
    "  feed <base> --every S      ajoute une visite toutes les S secondes";

// Returns the request, or the exit code of a command line that asks for nothing valid.
std::variant<Request, int> parseRequest(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QString::fromUtf8(help));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("commande"),
                                 QStringLiteral("create, create-calls, drop-calls, "
                                                "trigger-install, trigger-remove, demo, add ou "
                                                "feed"));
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
    Request request;
    request.command = positional.at(0);
    request.database = positional.at(1);
    request.date = parser.isSet(dateOption)
                       ? QDate::fromString(parser.value(dateOption), Qt::ISODate)
                       : QDate::currentDate();
    if (!request.date.isValid()) {
        std::fprintf(stderr, "calllist: date invalide\n");
        return 2;
    }
    const std::optional<int> count = visitCount(parser.value(visitsOption));
    const std::optional<int> intervalMs = feedIntervalMs(parser.value(everyOption));
    if (!count || !intervalMs) {
        std::fprintf(stderr, "calllist: valeur invalide pour --%s : %s\n",
                     count ? "every" : "visits",
                     qPrintable(parser.value(count ? everyOption : visitsOption)));
        return 2;
    }
    request.visits = *count;
    request.intervalMs = *intervalMs;
    return request;
}

// A new database with the call list, its indexes and trigger, and the calls table.
void createDatabase(store::Connection& connection) {
    connection.create();
    CallListWriter(connection).createTable();
    createCallsTable(connection);
    runTriggerCommand(QStringLiteral("trigger-install"), connection);
}

int runVisitsCommand(const Request& request, store::Connection& connection) {
    CallListWriter writer(connection);
    DemoVisits visits(quint32(QDateTime::currentSecsSinceEpoch()));
    if (request.command == QLatin1String("demo")) {
        // Run at every start of the demo: the morning is added once per day.
        if (writer.visitCount(request.date) == 0)
            fillDemo(connection, writer, request.date);
        return 0;
    }
    if (request.command == QLatin1String("add")) {
        addVisits(writer, visits, request.date, request.visits);
        return 0;
    }
    if (request.command == QLatin1String("feed")) {
        for (;;) {
            addVisits(writer, visits, QDate::currentDate(), 1);
            QThread::msleep(ulong(request.intervalMs));
        }
    }
    std::fprintf(stderr, "calllist: commande inconnue : %s\n", qPrintable(request.command));
    return 2;
}

int run(const QStringList& arguments) {
    const std::variant<Request, int> parsed = parseRequest(arguments);
    if (const int* code = std::get_if<int>(&parsed))
        return *code;
    const Request& request = std::get<Request>(parsed);

    store::Connection connection;
    connection.setDatabase(request.database);
    if (isCallsCommand(request.command))
        return runCallsCommand(request.command, connection);
    if (request.command == QLatin1String("create")) {
        createDatabase(connection);
        return 0;
    }
    if (request.command == QLatin1String("demo")) {
        // A demo database is made once: an existing one is filled again only if asked anew.
        try {
            connection.open();
        } catch (const store::DbError&) {
            createDatabase(connection);
        }
    } else {
        connection.open();
    }
    if (isTriggerCommand(request.command))
        return runTriggerCommand(request.command, connection);
    return runVisitsCommand(request, connection);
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
