// The front end's settings: what the host injected, else the public defaults.
import { afterEach, describe, expect, it } from "vitest";
import { appConfig, DEFAULT_CONFIG, serviceApiRoot } from "./config";

const setInjected = (value: unknown) => ((globalThis as { window?: unknown }).window = { __GRIDWREN_CONFIG__: value });

describe("appConfig", () => {
  afterEach(() => delete (globalThis as { window?: unknown }).window);

  it("falls back to the public endpoints outside the host", () => {
    expect(appConfig()).toEqual(DEFAULT_CONFIG);
    expect(appConfig().geminiBaseUrl).toBe("https://generativelanguage.googleapis.com/v1beta");
    expect(serviceApiRoot()).toBe("https://gridwren.app/api");
  });

  it("takes each injected value, trimming a trailing slash, and ignores blank or wrong-typed ones", () => {
    setInjected({ openaiBaseUrl: "http://127.0.0.1:9000/openai/v1/", serviceUrl: "http://127.0.0.1:9000/service", groqBaseUrl: "  ", geminiBaseUrl: 5, version: "0.1.3" });
    expect(appConfig()).toMatchObject({
      openaiBaseUrl: "http://127.0.0.1:9000/openai/v1",
      serviceUrl: "http://127.0.0.1:9000/service",
      groqBaseUrl: DEFAULT_CONFIG.groqBaseUrl,
      geminiBaseUrl: DEFAULT_CONFIG.geminiBaseUrl,
      version: "0.1.3",
    });
    expect(serviceApiRoot()).toBe("http://127.0.0.1:9000/service/api");
  });
});
