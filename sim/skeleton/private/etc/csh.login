# System-wide .login file for csh(1) and tcsh(1).
