# Never ends: a bound on instructions must stop it.
        .code16
        .text
1:      jmp 1b
