"""Prints the seconds that SciPy's least_squares ("lm", analytic Jacobian) takes to fit the bounce windows of FILE.

FILE holds, per channel: the sample count m (int32), the time of the first sample (float64), the six starting
parameters A, B, alpha, beta, omega, ts (float64) and the m samples (float32). The model is the bounce response of
the controller's fit, with the same tolerances."""
import sys
import time

import numpy as np
from scipy.optimize import least_squares


def read(path):
    data = open(path, "rb").read()
    at, windows = 0, []
    while at < len(data):
        m = int(np.frombuffer(data, np.int32, 1, at)[0])
        first = float(np.frombuffer(data, np.float64, 1, at + 4)[0])
        start = np.frombuffer(data, np.float64, 6, at + 12).copy()
        samples = np.frombuffer(data, np.float32, m, at + 60).astype(np.float64)
        windows.append((first + np.arange(m), start, samples))
        at += 60 + 4 * m
    return windows


def parts(p, t):
    a, b, alpha, beta, omega, shift = p
    T = t - shift
    fast, slow = np.exp(-alpha * T), np.exp(-beta * T)
    c, s = np.cos(omega * T), np.sin(omega * T)
    k = omega * omega - alpha * beta + alpha * alpha
    n = fast * (omega * beta * c + k * s) - omega * beta * slow
    d = (beta - alpha) ** 2 + omega * omega
    return a, b, alpha, beta, omega, T, fast, slow, c, s, k, n, d


def residuals(p, t, y):
    a, b, alpha, beta, omega, T, fast, slow, c, s, k, n, d = parts(p, t)
    return y - (b * slow + a * n / d)


def jacobian(p, t, y):
    a, b, alpha, beta, omega, T, fast, slow, c, s, k, n, d = parts(p, t)
    share = lambda dn, dd: a * (dn * d - n * dd) / (d * d)
    dn_alpha = -T * fast * (omega * beta * c + k * s) + fast * (2 * alpha - beta) * s
    dn_beta = fast * (omega * c - alpha * s) - omega * slow + omega * beta * T * slow
    dn_omega = fast * (beta * c - omega * beta * T * s + 2 * omega * s + k * T * c) - beta * slow
    dn_T = -alpha * fast * (omega * beta * c + k * s) + fast * omega * (k * c - omega * beta * s) + omega * beta * beta * slow
    columns = [n / d, slow, share(dn_alpha, -2 * (beta - alpha)), share(dn_beta, 2 * (beta - alpha)) - b * T * slow,
               share(dn_omega, 2 * omega), -(-b * beta * slow + a * dn_T / d)]
    return -np.stack(columns, axis=1)


windows = read(sys.argv[1])
best = float("inf")
for _ in range(2):
    begin = time.perf_counter()
    for t, start, y in windows:
        least_squares(residuals, start, jac=jacobian, method="lm", args=(t, y), ftol=3.4527e-4, xtol=3.4527e-4,
                      gtol=1e-15, max_nfev=100)
    best = min(best, time.perf_counter() - begin)
print(best)
