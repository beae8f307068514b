#pragma once

// Windows keep their widgets to themselves and give each one an object name
// (the name of its role: "okButton", "classBox"); tests reach a widget by that
// name. A row of like widgets is named "<row>_<index>" ("gradeBoxes_3").
// A name that no widget of the window carries ends the test program at once
// with the window's class and the name, so a renamed widget is never
// mistaken for a failing check.

#include <QObject>
#include <QString>
#include <QTimer>

namespace testing {

template <class T> T* part(const QObject& window, const QString& objectName)
{
    T* found = window.findChild<T*>(objectName);
    if (!found)
        qFatal("%s has no %s named \"%s\"", window.metaObject()->className(),
            T::staticMetaObject.className(), qPrintable(objectName));
    return found;
}

template <class T> T* part(const QObject& window, const char* objectName)
{
    return part<T>(window, QString::fromLatin1(objectName));
}

// The widget at `index` of a named row ("gradeBoxes", 3 finds "gradeBoxes_3").
template <class T> T* partAt(const QObject& window, const char* row, int index)
{
    return part<T>(window, QStringLiteral("%1_%2").arg(QLatin1String(row)).arg(index));
}

} // namespace testing
