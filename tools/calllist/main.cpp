// calllist (installed as appel-calllist): creates a demo call-list database, stands in for the
// registration program that fills the call list, and prepares a lab's database for the
// stations (calls table, change trigger, station users).

#include "CallListWriter.h"
#include "CallsCommands.h"
#include "DemoCalls.h"
#include "DemoVisits.h"
#include "PasswordInput.h"
#include "StationAccess.h"
#include "TriggerCommands.h"
#include "VisitCode.h"
#include "platform/services/QtFrench.h"
#include "platform/services/StationSettings.h"
#include "platform/services/TerminationSignal.h"
#include "store/CallsTable.h"
#include "store/Connection.h"
#include "store/DbError.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTimer>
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

// What error messages start with: the program's name as it was started (calllist,
// appel-calllist).
QByteArray prefix() {
    return (QCoreApplication::applicationName() + QStringLiteral(": ")).toLocal8Bit();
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
    QString userName; // create-station-user
    QDate date;
    int visits = 1;
    int intervalMs = 30000;
};

const char* const help =
    "Prépare la base d'un laboratoire pour les postes d'appel ; pour une démonstration, crée une "
    "base\net la remplit comme le logiciel d'enregistrement.\n"
    "  create <base>              crée la base, la table LISTE_TIRVO avec ses index et son "
    "déclencheur,\n"
    "                             la table des appels et le rôle APPEL_POSTE des postes\n"
    "  create-calls <base>        ajoute la table des appels (statistiques)\n"
    "  drop-calls <base>          supprime la table des appels\n"
    "  trigger-install <base>     installe le déclencheur qui avertit les postes\n"
    "  trigger-remove <base>      retire ce déclencheur et celui de la table des appels\n"
    "  create-station-user <base> NOM\n"
    "                             crée l'utilisateur Firebird d'un poste, qui ne peut que lire "
    "la liste d'appel,\n"
    "                             la marquer servie et écrire la table des appels (mot de passe "
    "demandé)\n"
    "  demo <base>                crée la base si besoin et y met une matinée\n"
    "  add <base> --visits N      ajoute N visites\n"
    "  feed <base> --every S      ajoute une visite toutes les S secondes, jusqu'à Ctrl+C\n"
    "L'outil se connecte avec l'utilisateur database/user de appel.ini (SYSDBA par défaut ; "
    "ISC_USER le remplace)\n"
    "et le mot de passe de ISC_PASSWORD, sinon de database.password ou sysdba.password.";

// Returns the request, or the exit code of a command line that asks for nothing valid.
std::variant<Request, int> parseRequest(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QString::fromUtf8(help));
    // Qt's own help option is described in English whatever the translation.
    const QCommandLineOption helpOption({QStringLiteral("h"), QStringLiteral("help")},
                                        QStringLiteral("affiche cette aide"));
    parser.addOption(helpOption);
    const QCommandLineOption versionOption({QStringLiteral("v"), QStringLiteral("version")},
                                           QStringLiteral("affiche la version"));
    parser.addOption(versionOption);
    parser.addPositionalArgument(QStringLiteral("commande"),
                                 QStringLiteral("create, create-calls, drop-calls, "
                                                "trigger-install, trigger-remove, "
                                                "create-station-user, demo, add ou feed"));
    parser.addPositionalArgument(QStringLiteral("base"),
                                 QStringLiteral("chemin ou serveur:chemin"));
    parser.addPositionalArgument(QStringLiteral("NOM"),
                                 QStringLiteral("create-station-user : le nom de l'utilisateur"),
                                 QStringLiteral("[NOM]"));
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
    if (parser.isSet(helpOption)) {
        std::fputs(qPrintable(parser.helpText()), stdout);
        return 0;
    }
    if (parser.isSet(versionOption)) {
        std::printf("%s %s\n", qPrintable(QCoreApplication::applicationName()), STATION_VERSION);
        return 0;
    }

    const QStringList positional = parser.positionalArguments();
    const bool namesAUser =
        !positional.isEmpty() && positional.first() == QLatin1String("create-station-user");
    if (positional.size() != (namesAUser ? 3 : 2)) {
        std::fputs(qPrintable(parser.helpText()), stderr);
        return 2;
    }
    Request request;
    request.command = positional.at(0);
    request.database = positional.at(1);
    if (namesAUser) {
        const std::optional<QString> name = stationAccess::userName(positional.at(2));
        if (!name) {
            std::fprintf(stderr,
                         "%snom d'utilisateur refusé : %s (une lettre, puis des lettres, "
                         "chiffres ou _, 31 au plus ; pas SYSDBA)\n",
                         prefix().constData(), qPrintable(positional.at(2)));
            return 2;
        }
        request.userName = *name;
    }
    request.date = parser.isSet(dateOption)
                       ? QDate::fromString(parser.value(dateOption), Qt::ISODate)
                       : QDate::currentDate();
    if (!request.date.isValid()) {
        std::fprintf(stderr, "%sdate invalide\n", prefix().constData());
        return 2;
    }
    const std::optional<int> count = visitCount(parser.value(visitsOption));
    const std::optional<int> intervalMs = feedIntervalMs(parser.value(everyOption));
    if (!count || !intervalMs) {
        std::fprintf(stderr, "%svaleur invalide pour --%s : %s\n", prefix().constData(),
                     count ? "every" : "visits",
                     qPrintable(parser.value(count ? everyOption : visitsOption)));
        return 2;
    }
    request.visits = *count;
    request.intervalMs = *intervalMs;
    return request;
}

// A new database with the call list, its indexes and trigger, the calls table, and the role of
// station users with its grants.
void createDatabase(store::Connection& connection) {
    connection.create();
    CallListWriter(connection).createTable();
    stationAccess::createRole(connection);
    createCallsTable(connection);
    runTriggerCommand(QStringLiteral("trigger-install"), connection);
}

// One visit at once, then one every interval, until Ctrl+C or SIGTERM (blocked before the database
// was opened, so the database library never sees them): the visit being written is finished,
// and the count said.
int feed(CallListWriter& writer, DemoVisits& visits, int intervalMs) {
    int added = 0;
    QString failure;
    const auto addOne = [&] {
        try {
            addVisits(writer, visits, QDate::currentDate(), 1);
            ++added;
        } catch (const std::exception& error) {
            failure = QString::fromUtf8(error.what());
            QCoreApplication::exit(1);
        }
    };
    QTimer every;
    every.setInterval(intervalMs);
    QObject::connect(&every, &QTimer::timeout, addOne);
    QTimer::singleShot(0, addOne);
    every.start();
    quitOnTerminationSignals();
    const int code = QCoreApplication::exec();
    if (!failure.isEmpty())
        std::fprintf(stderr, "%s%s\n", prefix().constData(), qPrintable(failure));
    std::printf("Arrêt : %d visite(s) ajoutée(s).\n", added);
    return code;
}

int createStationUser(const Request& request, store::Connection& connection) {
    const QString password = readNewPassword(request.userName);
    connection.open();
    stationAccess::createStationUser(connection, request.userName, password);
    std::printf("Utilisateur %s prêt : il lit LISTE_TIRVO, n'y change que VALIDE, lit et complète "
                "la table des appels.\nSur chaque poste : database/user=%s dans appel.ini, et son "
                "mot de passe dans database.password (chmod 600).\n",
                qPrintable(request.userName), qPrintable(request.userName));
    return 0;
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
    if (request.command == QLatin1String("feed"))
        return feed(writer, visits, request.intervalMs);
    std::fprintf(stderr, "%scommande inconnue : %s\n", prefix().constData(),
                 qPrintable(request.command));
    return 2;
}

// As the station connects: the settings' database/user; ISC_USER, as Firebird's own tools read
// it, for an administrator on a station's account.
QString databaseUser() {
    const QString given = qEnvironmentVariable("ISC_USER");
    if (!given.isEmpty())
        return given;
    const LoadedSettings loaded = loadSettings(defaultSettingsFile());
    for (const QString& problem : loaded.problems)
        std::fprintf(stderr, "%s%s\n", prefix().constData(), qPrintable(problem));
    return loaded.settings.databaseUser;
}

int run(const QStringList& arguments) {
    const std::variant<Request, int> parsed = parseRequest(arguments);
    if (const int* code = std::get_if<int>(&parsed))
        return *code;
    const Request& request = std::get<Request>(parsed);

    // Only feed stops on a signal of its own; the other commands keep the default (an
    // immediate end). Blocked before the database library starts a thread, which inherits it.
    if (request.command == QLatin1String("feed"))
        blockTerminationSignals();
    store::Connection connection;
    connection.setDatabase(request.database);
    connection.setUser(databaseUser());
    if (request.command == QLatin1String("create-station-user"))
        return createStationUser(request, connection);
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
    // The command-line help's own texts ("Usage", "Options") are Qt's.
    installQtFrench(application);
    try {
        return run(application.arguments());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s%s\n", prefix().constData(), error.what());
        return 1;
    }
}
