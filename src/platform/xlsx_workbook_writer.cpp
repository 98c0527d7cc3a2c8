// Office Open XML (.xlsx) through libxlsxwriter.
#include "platform/workbook.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <xlsxwriter.h>

namespace workbook {

namespace {

[[noreturn]] void fail(const QString& path, const QString& reason) {
    throw std::runtime_error(
        QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(path, reason).toStdString());
}

QString reasonOf(lxw_error error) {
    return QString::fromUtf8(lxw_strerror(error));
}

} // namespace

void Workbook::saveXlsx(const QString& path) const {
    if (sheets_.empty())
        fail(path, QStringLiteral("a pasta de trabalho não tem nenhuma planilha"));

    // Written aside and renamed at the end, so a failure never leaves half a file at the path.
    const QFileInfo info(path);
    const QString temporary = info.dir().filePath(
        QStringLiteral(".%1.%2.tmp").arg(info.fileName()).arg(QCoreApplication::applicationPid()));
    const QByteArray temporaryName = QFile::encodeName(temporary);
    {
        // libxlsxwriter only tells "error creating file"; opening it here gives the system's reason.
        QFile probe(temporary);
        if (!probe.open(QIODevice::WriteOnly))
            fail(path, probe.errorString());
    }
    lxw_workbook* book = workbook_new(temporaryName.constData());
    if (!book) {
        std::remove(temporaryName.constData());
        fail(path, reasonOf(LXW_ERROR_MEMORY_MALLOC_FAILED));
    }

    auto abandon = [&](const QString& reason) {
        lxw_workbook_free(book);
        std::remove(temporaryName.constData());
        fail(path, reason);
    };
    QHash<QString, lxw_format*> formats;
    for (const Sheet& sheet : sheets_) {
        lxw_worksheet* ws = workbook_add_worksheet(book, sheet.name().toUtf8().constData());
        if (!ws)
            abandon(QStringLiteral("nome de planilha recusado: %1").arg(sheet.name()));
        std::vector<lxw_format*> cellFormats;
        for (const QString& code : sheet.formats()) {
            lxw_format* f = nullptr;
            if (!code.isEmpty()) {
                f = formats.value(code);
                if (!f) {
                    f = workbook_add_format(book);
                    format_set_num_format(f, code.toUtf8().constData());
                    formats.insert(code, f);
                }
            }
            cellFormats.push_back(f);
        }
        for (const auto& [column, characters] : sheet.columnWidths()) {
            const lxw_error e =
                worksheet_set_column(ws, lxw_col_t(column), lxw_col_t(column), characters, nullptr);
            if (e != LXW_NO_ERROR)
                abandon(reasonOf(e));
        }
        const auto& rows = sheet.rows();
        for (std::size_t r = 0; r < rows.size(); ++r)
            for (std::size_t c = 0; c < rows[r].size(); ++c) {
                const Cell& cell = rows[r][c];
                lxw_error e = LXW_NO_ERROR;
                if (cell.kind == CellKind::Text)
                    e = worksheet_write_string(ws, lxw_row_t(r), lxw_col_t(c), cell.text.toUtf8().constData(),
                                               cellFormats[cell.format]);
                else if (cell.kind != CellKind::Empty)
                    e = worksheet_write_number(ws, lxw_row_t(r), lxw_col_t(c), cell.number,
                                               cellFormats[cell.format]);
                if (e != LXW_NO_ERROR)
                    abandon(reasonOf(e));
            }
    }
    const lxw_error closed = workbook_close(book);
    if (closed != LXW_NO_ERROR) {
        std::remove(temporaryName.constData());
        fail(path, reasonOf(closed));
    }
    if (std::rename(temporaryName.constData(), QFile::encodeName(path).constData()) != 0) {
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        std::remove(temporaryName.constData());
        fail(path, reason);
    }
}

} // namespace workbook
