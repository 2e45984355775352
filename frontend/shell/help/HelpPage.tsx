// "/help": shortcuts, first steps, features, questions and tips.
import * as Collapsible from "@radix-ui/react-collapsible";
import { ChevronDown, Database, Lightbulb, Sparkles } from "lucide-react";
import { useNavigate } from "react-router";
import { ScreenHeader } from "../../ui/ScreenHeader";
import { Button } from "../../ui/Button";
import { Kbd } from "../../ui/Kbd";
import { isMacPlatform, shortcutLabel } from "../../ui/shortcuts";
import { useSwallowSidebarToggle } from "../../ui/useSwallowSidebarToggle";
import { FAQ, GETTING_STARTED, KEY_FEATURES, QUICK_TIPS } from "./helpTexts";
import { SHORTCUT_GROUPS } from "./shortcutTable";

const modifier = () => (isMacPlatform() ? "⌘" : "Ctrl+");

function Section({ title, children }: { title: string; children: React.ReactNode }) {
  return (
    <section className="flex flex-col gap-3">
      <h2 className="text-[15px] font-semibold text-foreground">{title}</h2>
      {children}
    </section>
  );
}

export function HelpPage() {
  const navigate = useNavigate();
  useSwallowSidebarToggle();
  return (
    <>
      <ScreenHeader title="Help & FAQ" />
      <div className="min-h-0 flex-1 overflow-y-auto bg-surface px-4 py-6">
        <div className="mx-auto flex max-w-3xl flex-col gap-8">
          <header className="text-center">
            <h1 className="text-[20px] font-semibold text-foreground">Welcome to Grid Wren</h1>
            <p className="mt-1 text-[13px] text-muted-foreground">Open, analyze, and query millions of rows in seconds — all locally on your machine</p>
          </header>

          <Section title="Keyboard Shortcuts">
            <div className="grid gap-3 sm:grid-cols-3">
              {SHORTCUT_GROUPS.map((group) => (
                <table key={group.title} className="w-full self-start rounded-lg border border-border bg-background text-[13px]">
                  <caption className="px-3 pt-2 pb-1 text-left text-xs font-medium text-muted-foreground">{group.title}</caption>
                  <tbody>
                    {group.rows.map((row) => (
                      <tr key={row.action} className="border-t border-border">
                        <td className="px-3 py-1.5 text-foreground">{row.action}</td>
                        <td className="px-3 py-1.5 text-right">
                          <Kbd>{shortcutLabel(row.key)}</Kbd>
                        </td>
                      </tr>
                    ))}
                  </tbody>
                </table>
              ))}
            </div>
          </Section>

          <Section title="Getting Started">
            <div className="grid gap-3 sm:grid-cols-2">
              {GETTING_STARTED.map((card) => (
                <div key={card.title} className="flex flex-col gap-2 rounded-lg border border-border bg-background p-4">
                  <h3 className="text-[14px] font-semibold text-foreground">{card.title}</h3>
                  <p className="text-xs text-muted-foreground">{card.description}</p>
                  <ol className="flex flex-col gap-1 text-[13px] text-foreground">
                    {card.steps.map((s) => (
                      <li key={s}>{s.replace("{mod}", modifier())}</li>
                    ))}
                  </ol>
                  <Button variant="primary" size="sm" className="mt-1 self-start" onClick={() => navigate(card.path)}>
                    Get Started
                  </Button>
                </div>
              ))}
            </div>
          </Section>

          <Section title="Key Features">
            <div className="grid gap-3 sm:grid-cols-2">
              {KEY_FEATURES.map((f, i) => (
                <div key={f.title} className="rounded-lg border border-border bg-background p-4">
                  <h3 className="flex items-center gap-2 text-[14px] font-semibold text-foreground">
                    {i === 0 ? <Sparkles aria-hidden className="size-4 text-accent" /> : <Database aria-hidden className="size-4 text-accent" />}
                    {f.title}
                  </h3>
                  <p className="mt-1 text-[13px] text-muted-foreground">{f.text}</p>
                </div>
              ))}
            </div>
          </Section>

          <Section title="Frequently Asked Questions">
            <div className="divide-y divide-border rounded-lg border border-border bg-background">
              {FAQ.map(([q, a]) => (
                <Collapsible.Root key={q} className="group">
                  <Collapsible.Trigger className="flex w-full items-center justify-between gap-2 px-4 py-2.5 text-left text-[13px] font-medium text-foreground outline-none hover:bg-hover focus-visible:ring-2 focus-visible:ring-ring">
                    {q}
                    <ChevronDown aria-hidden className="size-4 shrink-0 text-muted-foreground transition-transform group-data-[state=open]:rotate-180" />
                  </Collapsible.Trigger>
                  <Collapsible.Content className="px-4 pb-3 text-[13px] leading-relaxed text-muted-foreground">{a}</Collapsible.Content>
                </Collapsible.Root>
              ))}
            </div>
          </Section>

          <Section title="Quick Tips">
            <ul className="flex flex-col gap-1.5 rounded-lg border border-border bg-background p-4">
              {QUICK_TIPS.map((t) => (
                <li key={t} className="flex gap-2 text-[13px] text-foreground">
                  <Lightbulb aria-hidden className="mt-0.5 size-3.5 shrink-0 text-accent" />
                  {t}
                </li>
              ))}
            </ul>
          </Section>
        </div>
      </div>
    </>
  );
}
