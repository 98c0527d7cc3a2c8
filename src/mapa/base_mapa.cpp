/*
 * Builds the outlines of Brazil, its states and its neighbours from a netCDF file. padrao loads
 * them once through carrega, which has leContorno read each country or state: leEixo fetches its
 * packed longitudes and latitudes, and the points are turned into degrees, thinned out and cut
 * into rings. A region that cannot be read is left out; an error is set when the file is missing,
 * does not open or yields no outline.
 */
#include "mapa/base_mapa.h"

#include <QFile>
#include <QFileInfo>
#include <cmath>
#include <netcdf.h>
#include <vector>

namespace {

// Brazil's neighbours, and Brazil itself for its coast.
const char* const paises[] = {"BR", "AR", "BO", "CO", "GF", "GY", "PE", "PY", "SR", "UY", "VE"};
// carrega puts BR before these codes, which keeps the state PE apart from the country PE above.
const char* const estados[] = {"AC", "AL", "AM", "AP", "BA", "CE", "DF", "ES", "GO",
                               "MA", "MG", "MS", "MT", "PA", "PB", "PE", "PI", "PR",
                               "RJ", "RN", "RO", "RR", "RS", "SC", "SE", "SP", "TO"};

// Points closer than this to the last one kept are dropped: about 300 m, finer than a pixel
// until the view spans a few kilometres, and it keeps the layer to a fraction of its points.
constexpr double passoMinimo = 0.003;
// A longitude of this value starts a new polygon.
constexpr unsigned short quebra = 65535;

struct Eixo {
    std::vector<unsigned short> valores;
    double minimo = 0, escala = 1;
};

// Degrees are minimo + valor / escala, hence the refusal of a scale of zero or less.
bool leEixo(int arquivo, const QByteArray& nome, Eixo& eixo) {
    int var = 0;
    if (nc_inq_varid(arquivo, nome.constData(), &var) != NC_NOERR)
        return false;
    int dimensao = 0, ndims = 0;
    if (nc_inq_varndims(arquivo, var, &ndims) != NC_NOERR || ndims != 1 ||
        nc_inq_vardimid(arquivo, var, &dimensao) != NC_NOERR)
        return false;
    size_t n = 0;
    if (nc_inq_dimlen(arquivo, dimensao, &n) != NC_NOERR)
        return false;
    eixo.valores.resize(n);
    return nc_get_var_ushort(arquivo, var, eixo.valores.data()) == NC_NOERR &&
           nc_get_att_double(arquivo, var, "min", &eixo.minimo) == NC_NOERR &&
           nc_get_att_double(arquivo, var, "scale", &eixo.escala) == NC_NOERR && eixo.escala > 0;
}

// The polygons of one country or state; false when the file has no such variables.
bool leContorno(int arquivo, const QString& codigo, bool estado, QList<BaseMapa::Contorno>& saida) {
    Eixo lon, lat;
    if (!leEixo(arquivo, codigo.toLatin1() + "_lon", lon) ||
        !leEixo(arquivo, codigo.toLatin1() + "_lat", lat) || lon.valores.size() != lat.valores.size())
        return false;
    BaseMapa::Contorno contorno;
    contorno.codigo = codigo;
    contorno.estado = estado;
    QPolygonF anel;
    // Ends the current ring. One with fewer than two points is dropped, so breaks in a row add no
    // empty rings.
    const auto fechaAnel = [&] {
        if (anel.size() >= 2) {
            contorno.aneis << anel;
            contorno.limitesAneis << anel.boundingRect();
            contorno.limites = contorno.limites.united(anel.boundingRect());
        }
        anel.clear();
    };
    for (size_t i = 0; i < lon.valores.size(); ++i) {
        if (lon.valores[i] == quebra) {
            fechaAnel();
            continue;
        }
        // With minimo 280 and escala 100, a stored 2500 gives 305, which becomes -55: west is
        // negative here.
        double x = lon.minimo + lon.valores[i] / lon.escala;
        if (x > 180)
            x -= 360;
        const QPointF p(x, lat.minimo + lat.valores[i] / lat.escala);
        // Distance is measured from the last point kept, not the last read, so short steps add up:
        // of longitudes 0, 0.002 and 0.004 on one latitude, the first and third stay.
        if (anel.isEmpty() ||
            std::abs(p.x() - anel.last().x()) + std::abs(p.y() - anel.last().y()) >= passoMinimo)
            anel << p;
    }
    // The last polygon may have no break after it.
    fechaAnel();
    saida << contorno;
    return true;
}

} // namespace

BaseMapa BaseMapa::carrega(const QString& caminho) {
    BaseMapa base;
    if (!QFileInfo::exists(caminho)) {
        base.erro_ = QStringLiteral("arquivo %1 não encontrado").arg(caminho);
        return base;
    }
    int arquivo = 0;
    const int status = nc_open(QFile::encodeName(caminho).constData(), NC_NOWRITE, &arquivo);
    if (status != NC_NOERR) {
        base.erro_ = QStringLiteral("%1: %2").arg(caminho, QString::fromUtf8(nc_strerror(status)));
        return base;
    }
    for (const char* pais : paises)
        leContorno(arquivo, QString::fromLatin1(pais), false, base.contornos_);
    for (const char* uf : estados)
        leContorno(arquivo, QStringLiteral("BR") + QString::fromLatin1(uf), true, base.contornos_);
    nc_close(arquivo);
    if (base.contornos_.isEmpty())
        base.erro_ = QStringLiteral("%1 não traz os contornos do Brasil").arg(caminho);
    return base;
}

QString BaseMapa::arquivoPadrao() {
    const QString outro = qEnvironmentVariable("ROTEIRIZACAO_DCW");
    return outro.isEmpty() ? QStringLiteral("/usr/share/gmt-dcw/dcw-gmt.nc") : outro;
}

const BaseMapa& BaseMapa::padrao() {
    // Loaded on the first call and kept until the program ends, a failure included; later changes
    // to the variable or the file are not seen.
    static const BaseMapa base = carrega(arquivoPadrao());
    return base;
}
