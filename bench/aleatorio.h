#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

// A small generator of our own (splitmix64): the standard distributions differ between library
// versions, and the synthetic data must be the same for the same seed on every machine.
class Aleatorio {
public:
    explicit Aleatorio(std::uint64_t semente) : estado_(semente) {}

    std::uint64_t proximo() {
        std::uint64_t z = (estado_ += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }

    // 0 .. n-1
    std::int64_t ate(std::int64_t n) { return n <= 1 ? 0 : std::int64_t(proximo() % std::uint64_t(n)); }
    // minimo .. maximo, both included
    std::int64_t entre(std::int64_t minimo, std::int64_t maximo) { return minimo + ate(maximo - minimo + 1); }
    // [0, 1)
    double real() { return double(proximo() >> 11) * (1.0 / 9007199254740992.0); }
    bool chance(double probabilidade) { return real() < probabilidade; }

    template <typename T, std::size_t N> const T& escolhe(const T (&itens)[N]) { return itens[ate(N)]; }
    template <typename T> const T& escolhe(const std::vector<T>& itens) { return itens[ate(itens.size())]; }

    // Few items are taken often, most rarely: clients and products of a real sales history.
    std::int64_t concentrado(std::int64_t n) {
        const double r = real();
        return std::int64_t(r * r * double(n)) % (n > 0 ? n : 1);
    }

    template <typename T> void embaralha(std::vector<T>& itens) {
        for (std::size_t i = itens.size(); i > 1; --i)
            std::swap(itens[i - 1], itens[ate(std::int64_t(i))]);
    }

private:
    std::uint64_t estado_;
};
