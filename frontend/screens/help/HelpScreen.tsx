import { ScreenHeader } from "../../components/layout/ScreenHeader";
import { Kbd } from "../../components/ui/Kbd";
import { shortcutLabel } from "../../shell/shortcuts";
import { SHORTCUT_GROUPS } from "./shortcutTable";

/** "/help": the keyboard shortcuts; the guides and questions come later. */
export function HelpScreen() {
  return (
    <>
      <ScreenHeader title="Help & FAQ" />
      <div className="min-h-0 flex-1 overflow-y-auto p-6">
        <section className="mx-auto max-w-2xl">
          <h2 className="mb-3 text-[15px] font-semibold text-foreground">Keyboard Shortcuts</h2>
          <div className="grid gap-4 sm:grid-cols-3">
            {SHORTCUT_GROUPS.map((group) => (
              <table key={group.title} className="w-full self-start rounded-lg border border-border bg-surface text-[13px]">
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
        </section>
      </div>
    </>
  );
}
