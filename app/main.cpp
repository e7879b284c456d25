#include <cstdio>

int main() {
    std::puts("quinzelot: not yet playable");
    return 0;
}
