#include <cstdio>
int main() {
    std::puts("Trivanta");
    return 0;
}
