#pragma once

#include <QByteArray>
#include <QtGlobal>

// Sets an environment variable (a null value unsets it) for the life of one test case.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const QByteArray& value)
        : variable(name), saved(qgetenv(name)), wasSet(qEnvironmentVariableIsSet(name)) {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    ~ScopedVariable() {
        if (wasSet)
            qputenv(variable, saved);
        else
            qunsetenv(variable);
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const char* variable;
    QByteArray saved;
    bool wasSet;
};
